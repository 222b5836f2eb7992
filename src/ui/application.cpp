#include "ui/application.h"

#include "ui/dialogs.h"

#include <QMessageBox>

#include <exception>

namespace pomelux {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Pomelux"));
    setApplicationDisplayName(QStringLiteral("Pomelux"));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
        QMessageBox::warning(nullptr, applicationName(), kErrorText);
    } catch (...) {
        QMessageBox::warning(nullptr, applicationName(), kErrorText);
    }
    return false;
}

}  // namespace pomelux
