// Opening a large MIDI file in the player dialog (offscreen unless QT_QPA_PLATFORM says
// otherwise): the time until play is offered, the longest the event loop went without turning
// meanwhile (a 5 ms timer counts its turns: 5 ms is never late), the peak resident memory while
// the file opened, the memory kept with it open, and the memory kept once a small file was
// opened after it.
//
//   midi_file_bench [megabytes]      (100 by default: 25 M note-ons of four bytes each)
//
// The file is generated into a temporary directory before anything is measured.

#include "support/fake_dialogs.h"
#include "support/large_smf.h"
#include "support/temporary_directory.h"
#include "tools/player_clock.h"
#include "ui/application.h"
#include "ui/midi_player_dialog.h"
#include "midi/midi_out.h"
#include "session/port_lister.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace pomelux::bench {
namespace {

class SilentOut : public MidiOut {
public:
    std::vector<std::string> portNames() override { return {"bench"}; }
    void open(int) override {}
    void close() override {}
    void reset() override {}
    void sendShort(std::uint32_t, DueTime) override {}
    void sendSysEx(std::span<const std::uint8_t>, DueTime) override {}
};

/// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return 0;
}

/// The peak resident memory starts again from the current one.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Opening {
    double seconds = 0;        // until play was offered, or a message came up
    double longestTurnMs = 0;  // the longest the event loop went without turning meanwhile
    bool offered = false;
};

Opening open(MidiPlayerDialog& dialog, test::FakeDialogs& dialogs, const QString& path)
{
    auto* play = dialog.findChild<QAbstractButton*>(QStringLiteral("btPlay"));
    dialogs.shown.clear();
    Opening opening;
    QElapsedTimer sinceTurn;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        opening.longestTurnMs = std::max(opening.longestTurnMs, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
    });
    turns.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    sinceTurn.start();
    dialog.openFile(path);
    while (dialog.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    opening.longestTurnMs = std::max(opening.longestTurnMs, double(sinceTurn.nsecsElapsed()) / 1e6);
    opening.seconds = double(elapsed.nsecsElapsed()) / 1e9;
    opening.offered = play->isEnabled() && dialogs.shown.isEmpty();
    return opening;
}

}  // namespace
}  // namespace pomelux::bench

int main(int argc, char** argv)
{
    using namespace pomelux;
    using namespace pomelux::bench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const double megabytes = argc > 1 ? std::max(0.001, std::atof(argv[1])) : 100.0;

    const test::TemporaryDirectory dir;
    const QString large = QString::fromStdString(dir / "large.mid");
    const QString small = QString::fromStdString(dir / "small.mid");
    const auto largeBytes = static_cast<std::size_t>(megabytes * 1e6);
    test::writeBytes(dir / "large.mid", test::largeSmf(largeBytes));
    test::writeBytes(dir / "small.mid", test::largeSmf(1000));

    SilentOut out;
    SteadyPlayerClock clock;
    test::FakeDialogs dialogs;
    ImmediatePortLister ports(out);
    MidiPlayerDialog dialog(out, ports, clock, dialogs, nullptr);
    dialog.show();
    QCoreApplication::processEvents();

    const double before = statusMegabytes("VmRSS");
    resetPeak();
    const Opening opening = open(dialog, dialogs, large);
    const double peak = statusMegabytes("VmHWM");
    const double kept = statusMegabytes("VmRSS");
    const Opening next = open(dialog, dialogs, small);
    const double afterSmall = statusMegabytes("VmRSS");

    std::printf("a generated file of %.1f MB (%zu note-ons)\n", double(largeBytes) / 1e6, largeBytes / 4);
    if (!opening.offered)
        std::printf("  refused: %s\n", qPrintable(dialogs.shown.join(QStringLiteral(" | "))));
    std::printf("  opened in %.2f s; the event loop's longest pause meanwhile %.1f ms\n", opening.seconds,
                opening.longestTurnMs);
    std::printf("  resident memory: %.0f MB before, peak %.0f MB while opening, %.0f MB kept with it open\n", before,
                peak, kept);
    std::printf("  a small file opened after it (%.3f s): %.0f MB kept\n", next.seconds, afterSmall);
    return opening.offered && next.offered ? 0 : 1;
}
