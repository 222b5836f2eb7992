// The manual's screenshots and those of docs/, taken from the program's own windows at their
// designed size: scripts/manual-screenshots.sh runs it on an Xvfb screen.
// Usage: manual_screenshots MANUAL_DIR DOCS_DIR

#include "devices/qt_pacer.h"
#include "devices/system_midi_out.h"
#include "keys/midi_input.h"
#include "serial/serial_settings.h"
#include "session/port_lister.h"
#include "session/session.h"
#include "tools/player_clock.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/kana_panel.h"
#include "ui/main_window.h"
#include "ui/manual_window.h"
#include "ui/melody_panel.h"
#include "ui/midi_input_window.h"
#include "ui/midi_monitor_window.h"
#include "ui/midi_player_dialog.h"
#include "ui/performance_panel.h"
#include "ui/phrase_panel.h"
#include "ui/piano_panel.h"
#include "ui/piano_roll_window.h"
#include "ui/port_panel.h"
#include "ui/serial_panel.h"
#include "ui/serial_setup_dialog.h"
#include "ui/slots_panel.h"
#include "ui/sound_panel.h"
#include "ui/sys_ex_tool_dialog.h"
#include "ui/voice_panel.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

#include <cstdio>

namespace {

using namespace pomelux;

constexpr int kMajorScale[] = {0, 2, 4, 5, 7, 9, 11};  // semitones above the key note

// Pending events run before the grab, so that what the steps before have posted, such as layout
// and repaint requests, has reached the widget. False when the picture cannot be written, for
// example into a folder that does not exist.
bool save(QWidget& widget, const QDir& folder, const char* name)
{
    QCoreApplication::processEvents();
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Finds the panel by its class alone, so the window must already hold one of that type; with
// several, the first found is taken.
template <typename Panel>
bool savePanel(MainWindow& window, const QDir& folder, const char* name)
{
    return save(*window.findChild<Panel*>(), folder, name);
}

// The Return key matters: setText by itself emits neither returnPressed nor editingFinished, which
// a user's typing ends with.
void type(MainWindow& window, const char* field, const char* text)
{
    auto* edit = window.findChild<QLineEdit*>(QString::fromLatin1(field));
    edit->setText(QString::fromUtf8(text));
    QTest::keyClick(edit, Qt::Key_Return);
}

// Looks the button up as QAbstractButton, so that push buttons and radio buttons both work. A
// disabled button would ignore the click.
void click(MainWindow& window, const char* button)
{
    window.findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
}

// The Score's first syllables a scale up from C4, as a user sets them with the pitch bars,
// whose top is their highest note.
void climb(MainWindow& window, int syllables)
{
    auto* first = window.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
    // Read on the first call only, before any bar is moved here, so that every later phrase is
    // counted from the same value.
    static const int c4 = first->value();  // where the bars start
    for (int k = 1; k <= syllables; ++k) {
        auto* bar = window.findChild<QScrollBar*>(QStringLiteral("ScrollBar%1").arg(k));
        // Subtracted because a lower value is a higher note: the third syllable takes
        // kMajorScale[2] and stands at c4 - 4. The eighth would start again at c4, not an octave
        // above.
        bar->setValue(c4 - kMajorScale[(k - 1) % 7]);
    }
}

// A small song, as a user would make one: three phrases registered, the first in the Score,
// the lyric list shown.
void makeSong(MainWindow& window)
{
    const char* phrases[][2] = {
        // phrase's radio button  lyrics
        {"RadioButton23", "sakura"},
        {"RadioButton24", "kasara"},
        {"RadioButton25", "haruganokita"},
    };
    for (const auto& [radio, lyrics] : phrases) {
        click(window, "Button118");  // 消去
        type(window, "EditLyrics", lyrics);
        // The count is taken after the lyrics are entered, since it is their syllables in the
        // Score that need a pitch each.
        climb(window, static_cast<int>(window.session().state().score.count()));
        click(window, radio);
        click(window, "Button122");  // ﾌﾚｰｽﾞ登録
    }
    // The loop ends with the third phrase's lyrics, so the first phrase is entered again; its
    // three syllables are sa, ku and ra.
    click(window, "Button118");
    type(window, "EditLyrics", "sakura");
    climb(window, 3);
    click(window, "Button124");  // 表示更新
}

// A keyboard on the desk, as the picture of "MIDI入力" shows one connected.
class DeskKeyboard : public MidiInput {
public:
    // The only name listed. Opening succeeds for whatever name is asked, and drain never delivers
    // a message, so a connection can be pictured with no keyboard attached.
    static constexpr const char* kName = "Keystation 49:Keystation 49 MIDI 1 24:0";
    void list(Listed listed) override { listed({kName}); }
    bool open(const std::string&) override { return true; }
    void close() override {}
    void drain(const Receive&) override {}
    void onArrival(std::function<void()>) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    Application app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MANUAL_DIR DOCS_DIR\n", argv[0]);
        return 2;
    }
    preferJapaneseFont(app);
    const QDir manual(QString::fromLocal8Bit(argv[1]));
    const QDir docs(QString::fromLocal8Bit(argv[2]));

    // These locals come before the window that is given them: C++ destroys locals in reverse
    // order, so they outlive it.
    SystemMidiOut midiOut;
    QtPacer pacer;
    // The two tool dialogs share this output and its port list, apart from the main window's own.
    SystemMidiOut toolOut;
    // At once: each picture shows the dialog with its ports listed.
    ImmediatePortLister toolPorts(toolOut);
    QtPacer toolPacer;
    SteadyPlayerClock playerClock;
    QtDialogs dialogs;
    ImmediatePortLister ports(midiOut);
    DeskKeyboard keyboard;
    MainWindow window(midiOut, ports, pacer, dialogs, &keyboard);
    window.show();
    window.move(0, 0);
    // Before the first picture, so that the window and its panels are taken with the song in them.
    makeSong(window);

    bool saved = save(window, manual, "main-window.png");
    // The &= calls savePanel even when saved is already false, so one picture that fails does not
    // keep the rest from being taken.
    saved &= savePanel<PortPanel>(window, manual, "port.png");
    saved &= savePanel<PianoPanel>(window, manual, "piano.png");
    saved &= savePanel<SoundPanel>(window, manual, "sound.png");
    saved &= savePanel<KanaPanel>(window, manual, "kana.png");
    saved &= savePanel<SlotsPanel>(window, manual, "slots.png");
    saved &= savePanel<PerformancePanel>(window, manual, "performance.png");
    saved &= savePanel<VoicePanel>(window, manual, "voice.png");
    saved &= savePanel<MelodyPanel>(window, manual, "melody.png");
    saved &= savePanel<PhrasePanel>(window, manual, "phrases.png");
    saved &= savePanel<SerialPanel>(window, manual, "serial.png");

    // The dialogs are locals with the window as their parent. Declared after it, they are
    // destroyed first and leave its list of children; otherwise the window would try to delete
    // them itself.
    SysExToolDialog sysEx(toolOut, toolPorts, toolPacer, dialogs, &window);
    sysEx.show();
    saved &= save(sysEx, manual, "sysex.png");
    sysEx.hide();
    MidiPlayerDialog player(toolOut, toolPorts, playerClock, dialogs, &window);
    player.show();
    saved &= save(player, manual, "player.png");
    player.hide();
    // Fixed port names, so that the picture does not depend on the serial devices of the machine
    // it is taken on.
    SerialSetupDialog serialSetup(SerialSettings{}, {"/dev/ttyUSB0", "/dev/ttyACM0"}, &window);
    serialSetup.show();
    saved &= save(serialSetup, manual, "serial-setup.png");
    serialSetup.hide();
    window.pianoRoll().show();
    saved &= save(window.pianoRoll(), manual, "piano-roll.png");
    window.pianoRoll().hide();
    // The monitor is opened before the reading is started, and grabbed only after the click, so
    // that there are messages to show.
    window.showMidiMonitor();
    click(window, "Button117");  // 読み上げ: the monitor shows what it sends
    saved &= save(*window.findChild<MidiMonitorWindow*>(), manual, "monitor.png");
    window.findChild<MidiMonitorWindow*>()->hide();
    window.findChild<QAction*>(QStringLiteral("MidiInput1"))->trigger();
    auto* sources = window.findChild<QComboBox*>(QStringLiteral("MidiInputList"));
    sources->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand before the connect button is clicked.
    emit sources->activated(1);
    click(window, "MidiInputConnect");
    auto* midiInput = window.findChild<MidiInputWindow*>();
    saved &= save(*midiInput, manual, "midi-input.png");
    midiInput->hide();

    AboutBox about(&window);
    about.show();
    saved &= save(about, docs, "about-box.png");
    about.hide();
    // The page is looked up in MANUAL_DIR, where the pictures above were saved, while this
    // window's own picture goes to DOCS_DIR.
    ManualWindow manualWindow(manual.filePath(QString::fromLatin1(ManualWindow::kPageName)), &window);
    manualWindow.show();
    saved &= save(manualWindow, docs, "manual-window.png");
    // 0 only when every picture was written; 1 tells a failed picture from the 2 of a wrong
    // command line.
    return saved ? 0 : 1;
}
