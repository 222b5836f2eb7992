#pragma once

#include "files/file_chooser.h"

#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

namespace pomelux {

inline const QString kErrorText = QStringLiteral("エラー！");

/// What a file dialog asks for: its designed name, its filters in Qt's form ("SMF(*.mid)") and
/// the suffix a name typed without one gets. A save dialog of several filters gives such a name
/// the chosen filter's suffix instead (`withFilterSuffix`).
struct FileDialogSpec {
    QString objectName;
    bool save = false;  // a save dialog; otherwise an open dialog for an existing file
    QStringList filters;
    QString defaultSuffix;
    QString title;
};

/// A name chosen in a save dialog of several `filters`, kept when its suffix is one of theirs and
/// otherwise given the suffix of `chosenFilter`: "song" chosen under "FLACファイル (*.flac)" is
/// "song.flac", so that the format follows the filter.
QString withFilterSuffix(const QString& name, const QStringList& filters, const QString& chosenFilter);

/// Message boxes and modal dialogs, behind an interface so that tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    /// An information box with Yes and Cancel; true on Yes.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    /// A question box with Yes and No; true on Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
    /// The platform's file dialog; the chosen file, or nothing when cancelled. It never asks
    /// about replacing a file itself.
    virtual std::optional<QString> chooseFile(QWidget* parent, const FileDialogSpec& spec) = 0;
    /// An information box with a single OK.
    virtual void inform(QWidget* parent, const QString& text, const QString& title) = 0;
    /// A question box with 保存, 保存しない and キャンセル.
    virtual SaveAnswer askToSave(QWidget* parent, const QString& text) = 0;
    /// A plain message box.
    virtual void message(QWidget* parent, const QString& text) = 0;
    /// A failure's message box: `text` first, `details` (the file and the reason) below it.
    virtual void reportFailure(QWidget* parent, const QString& text, const QString& details) = 0;
    virtual void runModal(QDialog& dialog) = 0;
};

class QtDialogs : public Dialogs {
public:
    bool confirm(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
    std::optional<QString> chooseFile(QWidget* parent, const FileDialogSpec& spec) override;
    void inform(QWidget* parent, const QString& text, const QString& title) override;
    SaveAnswer askToSave(QWidget* parent, const QString& text) override;
    void message(QWidget* parent, const QString& text) override;
    void reportFailure(QWidget* parent, const QString& text, const QString& details) override;
    void runModal(QDialog& dialog) override;
};

}  // namespace pomelux
