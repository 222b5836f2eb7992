#include "devices/system_midi_out.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "devices/qt_pacer.h"
#include "ui/tool_dialogs.h"

#include <QFont>

namespace {

// Kana captions need a Japanese face; the setup installs Noto Sans CJK.
void preferJapaneseFont(QApplication& app)
{
    QFont font = app.font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), font.family()});
    app.setFont(font);
}

}  // namespace

int main(int argc, char** argv)
{
    pomelux::QtPacer::tightenTimerSlack();
    pomelux::Application app(argc, argv);
    preferJapaneseFont(app);

    pomelux::SystemMidiOut midiOut;
    pomelux::QtPacer pacer;
    pomelux::QtDialogs dialogs;

    // The window first, then the three dialogs, all alive until the program ends.
    pomelux::MainWindow window(midiOut, pacer, dialogs);
    pomelux::AboutBox about(&window);
    pomelux::ToolDialog sysExTool("TAboutBox1", QStringLiteral("SysEx送信"), &window);
    pomelux::ToolDialog player("TAboutBox2", QStringLiteral("MIDI再生"), &window);
    window.setToolDialogs({&about, &sysExTool, &player});

    window.show();
    window.centreOnScreen();
    return app.exec();
}
