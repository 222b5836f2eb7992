#pragma once

#include <QApplication>
#include <QLocale>

namespace pomelux {

/// The names the program goes by: the application's name and version, and the application id
/// under which its desktop entry, icon, metadata and MIME type are installed. Static, so that it
/// also names a plain QCoreApplication that answers --help without a display.
void nameApplication();

/// Kana captions need a Japanese face; the setup installs Noto Sans CJK.
void preferJapaneseFont(QApplication& app);

/// Loads Qt's own translations for `locale` (its standard buttons and dialogs), where the
/// system keeps them; false when it has none for that language.
bool loadQtTranslations(QCoreApplication& app, const QLocale& locale);

/// The application object. Its notify() is the last line of defence: an exception escaping any
/// event handler is reported instead of ending the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    /// The installed icon, for an X11 task bar that shows the window's own (none from a build
    /// folder). The theme's lookup loads an icon engine and searches the icon folders, some 5 ms:
    /// called once the window has painted, every window takes it then.
    void takeInstalledIcon();
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace pomelux
