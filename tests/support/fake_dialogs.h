#pragma once

#include "ui/dialogs.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace pomelux::test {

/// Answers message boxes and modal dialogs without showing them, and remembers each.
class FakeDialogs : public Dialogs {
public:
    bool confirm(QWidget*, const QString& text) override
    {
        shown << "confirm: " + text;
        return confirmAnswer;
    }
    bool askYesNo(QWidget*, const QString& text) override
    {
        shown << "question: " + text;
        return yesNoAnswer;
    }
    std::optional<QString> chooseFile(QWidget*, const FileDialogSpec& spec) override
    {
        shown << "file: " + spec.objectName;
        fileDialogs.push_back(spec);
        return chosenFile;
    }
    void inform(QWidget*, const QString& text, const QString& title) override
    {
        shown << "inform: " + title + ": " + text;
    }
    SaveAnswer askToSave(QWidget*, const QString& text) override
    {
        shown << "save question: " + text;
        return saveAnswer;
    }
    void message(QWidget*, const QString& text) override
    {
        shown << "message: " + text;
        if (whileMessage)
            whileMessage(text);
    }
    // Logged as the box reads: the text, and below it the details.
    void reportFailure(QWidget* parent, const QString& text, const QString& details) override
    {
        message(parent, details.isEmpty() ? text : text + "\n" + details);
        failureDetails << details;
    }
    void runModal(QDialog& dialog) override
    {
        shown << "modal: " + dialog.objectName();
        if (whileModal)
            whileModal(dialog);
    }

    QStringList shown;
    bool confirmAnswer = true;
    bool yesNoAnswer = true;
    SaveAnswer saveAnswer = SaveAnswer::Discard;  // a command on a changed bank goes on, unsaved
    QStringList failureDetails;  // what each failure's box showed below its text
    std::optional<QString> chosenFile;  // nothing: every file dialog is cancelled
    std::vector<FileDialogSpec> fileDialogs;
    std::function<void(QDialog&)> whileModal;
    std::function<void(const QString&)> whileMessage;  // runs while the message box would be up
};

}  // namespace pomelux::test
