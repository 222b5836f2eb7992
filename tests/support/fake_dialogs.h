#pragma once

#include "ui/dialogs.h"

#include <QDialog>
#include <QStringList>

#include <functional>

namespace pomelux::test {

/// Answers message boxes and modal dialogs without showing them, and remembers each.
class FakeDialogs : public Dialogs {
public:
    bool confirm(QWidget*, const QString& text) override
    {
        shown << "confirm: " + text;
        return confirmAnswer;
    }
    void inform(QWidget*, const QString& text, const QString& title) override
    {
        shown << "inform: " + title + ": " + text;
    }
    void message(QWidget*, const QString& text) override { shown << "message: " + text; }
    void runModal(QDialog& dialog) override
    {
        shown << "modal: " + dialog.objectName();
        if (whileModal)
            whileModal(dialog);
    }

    QStringList shown;
    bool confirmAnswer = true;
    std::function<void(QDialog&)> whileModal;
};

}  // namespace pomelux::test
