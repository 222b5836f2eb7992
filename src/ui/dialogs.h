#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace pomelux {

inline const QString kErrorText = QStringLiteral("エラー！");

/// Message boxes and modal dialogs, behind an interface so that tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    /// An information box with Yes and Cancel; true on Yes.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    /// An information box with a single OK.
    virtual void inform(QWidget* parent, const QString& text, const QString& title) = 0;
    /// A plain message box, as used for failures.
    virtual void message(QWidget* parent, const QString& text) = 0;
    virtual void runModal(QDialog& dialog) = 0;
};

class QtDialogs : public Dialogs {
public:
    bool confirm(QWidget* parent, const QString& text) override;
    void inform(QWidget* parent, const QString& text, const QString& title) override;
    void message(QWidget* parent, const QString& text) override;
    void runModal(QDialog& dialog) override;
};

}  // namespace pomelux
