#include "ui/application.h"

#include "ui/dialogs.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QThreadPool>
#include <QTranslator>

#include <cstdio>
#include <exception>

namespace pomelux {

void nameApplication()
{
    // The application's name titles the message boxes and is the window's X class, which the
    // desktop entry's StartupWMClass names. No display name: Qt would append it to every
    // window's caption.
    QCoreApplication::setApplicationName(QStringLiteral("Pomelux"));
    QCoreApplication::setApplicationVersion(QStringLiteral(POMELUX_VERSION));
    // Wayland's app id and the startup notification match the window with its menu entry by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(POMELUX_APP_ID));
}

void preferJapaneseFont(QApplication& app)
{
    QFont font = app.font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), font.family()});
    app.setFont(font);
}

bool loadQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    nameApplication();
    // Qt paints the group boxes' frames with scaled pixmaps split across its global thread pool,
    // which would start a thread, and a malloc arena, per core at the first paint: megabytes
    // resident for work that takes a fraction of a millisecond on one thread.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The program's own texts are Japanese; Qt's follow the user's language.
    loadQtTranslations(*this, QLocale());
}

void Application::takeInstalledIcon()
{
    setWindowIcon(QIcon::fromTheme(QStringLiteral(POMELUX_APP_ID)));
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
