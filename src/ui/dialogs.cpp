#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace pomelux {

namespace {

// The window speaks Japanese whatever the desktop's language, and so do its message boxes.
int runBox(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
           QWidget* parent)
{
    QMessageBox box(icon, title, text, buttons, parent);
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Yes, "はい"}, {QMessageBox::Cancel, "キャンセル"}, {QMessageBox::Ok, "OK"}};
    for (auto [button, caption] : captions)
        if (QAbstractButton* shown = box.button(button))
            shown->setText(QString::fromUtf8(caption));
    if (buttons & QMessageBox::Yes)
        box.setDefaultButton(QMessageBox::Yes);
    return box.exec();
}

}  // namespace

bool QtDialogs::confirm(QWidget* parent, const QString& text)
{
    return runBox(QMessageBox::Information, QApplication::applicationName(), text,
                  QMessageBox::Yes | QMessageBox::Cancel, parent) == QMessageBox::Yes;
}

void QtDialogs::inform(QWidget* parent, const QString& text, const QString& title)
{
    runBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
}

void QtDialogs::message(QWidget* parent, const QString& text)
{
    runBox(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
}

void QtDialogs::runModal(QDialog& dialog) { dialog.exec(); }

}  // namespace pomelux
