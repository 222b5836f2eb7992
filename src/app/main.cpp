#include "app/command_line.h"
#include "devices/system_midi_input.h"
#include "devices/system_midi_out.h"
#include "devices/system_port_lister.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/first_paint.h"
#include "ui/main_window.h"
#include "devices/qt_pacer.h"
#include "ui/midi_player_dialog.h"
#include "ui/sys_ex_tool_dialog.h"
#include "tools/player_clock.h"

#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    if (const auto exitCode = pomelux::answerWithoutWindow(argc, argv))
        return *exitCode;
    pomelux::QtPacer::tightenTimerSlack();
    pomelux::Application app(argc, argv);
    const pomelux::StartRequest request = pomelux::readStartRequest(app.arguments());
    if (!request.error.isEmpty()) {
        std::fprintf(stderr, "pomelux: %s\nTry 'pomelux --help'.\n", qPrintable(request.error));
        return 1;
    }
    pomelux::preferJapaneseFont(app);

    pomelux::SystemMidiOut midiOut;
    // The ports are listed on a thread of their own, from the window's first picture on.
    pomelux::SystemPortLister ports(midiOut, pomelux::SystemPortLister::Start::OnBegin);
    pomelux::QtPacer pacer;
    // A MIDI keyboard, listed when "MIDI入力" is first shown.
    pomelux::SystemMidiInput keyboard;
    // Each tool uses the device by its own means: a port, and for the SysEx tool a pacer whose
    // waits never join a performance's timeline, of its own.
    pomelux::SystemMidiOut sysExOut;
    pomelux::SystemPortLister sysExPorts(sysExOut);
    pomelux::QtPacer sysExPacer;
    pomelux::SystemMidiOut playerOut;
    pomelux::SystemPortLister playerPorts(playerOut);
    pomelux::SteadyPlayerClock playerClock;
    pomelux::QtDialogs dialogs;

    // The window first; the three dialogs once it has painted (the tools list their ports when
    // first shown); all alive until the program ends.
    pomelux::MainWindow window(midiOut, ports, pacer, dialogs, &keyboard);
    std::optional<pomelux::AboutBox> about;
    std::optional<pomelux::SysExToolDialog> sysExTool;
    std::optional<pomelux::MidiPlayerDialog> player;

    pomelux::showWindow(window, request);
    pomelux::afterFirstPaint(window, [&] {
        ports.begin();
        app.takeInstalledIcon();
        about.emplace(&window);
        sysExTool.emplace(sysExOut, sysExPorts, sysExPacer, dialogs, &window);
        player.emplace(playerOut, playerPorts, playerClock, dialogs, &window);
        window.setToolDialogs({&*about, &*sysExTool, &*player});
    });
    return app.exec();
}
