#include "ui/application.h"

#include "ui/dialogs.h"

#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace pomelux {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The application's name titles the message boxes. No display name: Qt would append it to
    // every window's caption.
    setApplicationName(QStringLiteral("Pomelux"));
    setApplicationVersion(QStringLiteral(POMELUX_VERSION));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pomelux: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "pomelux: an unknown exception left an event handler\n");
    }
    QMessageBox::warning(nullptr, applicationName(), kErrorText);
    return false;
}

}  // namespace pomelux
