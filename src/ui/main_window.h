#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <span>

class QDialog;
class QMenu;
class QScrollArea;

namespace pomelux {

class BankCommands;
class Dialogs;
class KanaPanel;
class ManualWindow;
class MelodyPanel;
class MidiInput;
class MidiInputCommands;
class MidiInputWindow;
class MidiMonitorWindow;
class MidiOut;
class MonitorBuffer;
class MonitoringMidiOut;
class Pacer;
class PerformanceCommands;
class PerformancePanel;
class PianoCommands;
class PortCommands;
class ScoreCommands;
class SerialCommands;
class SoundCommands;
class PhrasePanel;
class PianoKeyFilter;
class PianoPanel;
class PianoRollWindow;
class PortLister;
class PortPanel;
class QtSettingsStore;
class SerialPanel;
class SerialPort;
class Session;
class SideWorkPacer;
class SlotControls;
class SlotsPanel;
class SoundPanel;
class ToolWindowPlacer;
class VoicePanel;

/// The dialogs the main window shows modally; they live as long as the window.
struct ToolDialogs {
    QDialog* about = nullptr;   // "バージョン情報"
    QDialog* sysEx = nullptr;   // "SysEx送信"
    QDialog* player = nullptr;  // "MIDI再生"
};

/// `TForm1`: composes the panels, places them, and wires their signals to the session's commands.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 907;
    static constexpr int kClientHeight = 753;

    /// With the platform's serial port.
    MainWindow(MidiOut& midiOut, Pacer& pacer, Dialogs& dialogs);
    MainWindow(MidiOut& midiOut, Pacer& pacer, Dialogs& dialogs, SerialPort& serialPort);
    /// The port list filled by `ports`, which may list later (the program's lists on a thread
    /// of its own); otherwise `midiOut` lists its ports itself, at once.
    /// `keyboard` is the MIDI input of the "MIDI入力" window; none: the program has none.
    MainWindow(MidiOut& midiOut, PortLister& ports, Pacer& pacer, Dialogs& dialogs, MidiInput* keyboard = nullptr);
    ~MainWindow() override;

    void setToolDialogs(const ToolDialogs& dialogs) { m_tools = dialogs; }
    /// Where "使い方" looks for the manual's page, first found first; by default beside the program.
    void setManualPlaces(const QStringList& places) { m_manualPlaces = places; }
    /// Where the window was left last time, when that still fits the screen; otherwise at its
    /// designed size as far as the screen's free area allows, centred on it.
    void placeOnScreen();
    /// The client area and the menu bar: the largest the window gets while nothing scrolls.
    QSize designedSize() const { return m_designedSize; }
    /// The form, which scrolls inside the window when the window is smaller than designed.
    QScrollArea& form() { return *m_form; }

    Session& session() { return *m_session; }
    /// The ten slots' pitch, length and gap controls and the phrase pause, read and set live.
    SlotControls& slotControls();
    /// "ピアノロール", built hidden with the window and shown from the menu.
    PianoRollWindow& pianoRoll() { return *m_pianoRoll; }
    /// Whether the performances are followed on screen: the sung syllable marked, the roll's
    /// cursor. On from the start; the benchmark compares the timing without.
    void setPerformanceShown(bool shown);
    /// "MIDIモニター": shown, raised and given the focus; it stays open beside the window.
    void showMidiMonitor();
    /// What the monitor records: every message the session sends.
    MonitorBuffer& monitorBuffer() { return *m_monitorBuffer; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Views;

    MainWindow(MidiOut& midiOut, Pacer& pacer, Dialogs& dialogs, std::unique_ptr<SerialPort> ownPort,
               SerialPort* serialPort, PortLister* ports, MidiInput* keyboard);

    void buildPanels();
    void placeRegions();
    /// Bars that take the focus, Tab through `regions` in their order, a frame on the focused bar.
    void prepareForTheKeyboard(std::span<QWidget* const> regions);
    void buildMenu();
    /// "最近使ったファイル", filled afresh each time the file menu opens.
    void buildRecentFilesMenu();
    void fillRecentFilesMenu();
    /// A window shorter than designed may be wider by a vertical scroll bar, and the other way
    /// round, so that only one bar is needed.
    void allowRoomForScrollBars();
    void wirePanels();
    void wirePortPanel(PortCommands& commands);
    void wireKanaPanel(ScoreCommands& commands);
    void wirePerformances(PerformanceCommands& commands);
    void wirePhrasePanel(BankCommands& commands);
    void wireSoundPanel(SoundCommands& commands);
    void wirePiano(PianoCommands& commands);
    void wireMidiInput(MidiInputCommands& commands);
    void wireSerialPanel(SerialCommands& commands);

    /// Runs a command that may run a loop; a close confirmed meanwhile is carried out once every
    /// loop has returned.
    template <typename Command>
    void runLoop(Command&& command);

    /// Typed lyrics into the Score; what no syllable takes is named in a message, and the field
    /// keeps the text for the user to mend.
    void enterLyrics(const QString& text);
    /// The tool uses the MIDI device by its own means: the port is closed first, and the user is
    /// reminded to connect again afterwards.
    void handOverTo(QDialog* tool);
    void showAbout();
    /// "使い方": the manual in a window of its own, made when first shown; a message names the
    /// places looked in when the program was installed without it.
    void showManual();
    /// Asks before the window closes: "変更を保存しますか？" when the bank changed, otherwise
    /// "終了しますか？". True when the close may go on.
    bool confirmQuit();
    /// The port's setup dialog; "OK" applies its settings to the port, "Cancel" leaves them.
    void showSerialSetup();
    /// Shows the piano roll beside the window, or raises it when it is open already.
    void showPianoRoll();
    /// The roll draws the Score and the bank the session holds, and follows every edit.
    void wirePianoRoll();

    Dialogs& m_dialogs;
    ToolDialogs m_tools;
    QStringList m_manualPlaces;
    bool m_closeConfirmed = false;

    PortPanel* m_portPanel = nullptr;
    KanaPanel* m_kanaPanel = nullptr;
    VoicePanel* m_voicePanel = nullptr;
    SlotsPanel* m_slotsPanel = nullptr;
    PerformancePanel* m_performancePanel = nullptr;
    PhrasePanel* m_phrasePanel = nullptr;
    SoundPanel* m_soundPanel = nullptr;
    PianoPanel* m_pianoPanel = nullptr;
    MelodyPanel* m_melodyPanel = nullptr;
    SerialPanel* m_serialPanel = nullptr;
    PianoRollWindow* m_pianoRoll = nullptr;  // a window of its own, owned as a child
    MidiInputWindow* m_midiInput = nullptr;  // "MIDI入力", a window of its own, owned as a child
    QScrollArea* m_form = nullptr;
    QMenu* m_recentFiles = nullptr;
    QSize m_designedSize;

    std::unique_ptr<SerialPort> m_ownSerialPort;  // the platform's, unless one was given
    std::unique_ptr<MidiInput> m_noMidiInput;     // unless a MIDI input was given
    std::unique_ptr<MonitorBuffer> m_monitorBuffer;
    std::unique_ptr<MonitoringMidiOut> m_monitoredOut;  // what the session sends through
    std::unique_ptr<SideWorkPacer> m_pacer;             // what the session waits through
    MidiMonitorWindow* m_monitor = nullptr;               // made when first shown
    ManualWindow* m_manual = nullptr;                     // made when first shown
    std::unique_ptr<Views> m_views;
    ToolWindowPlacer* m_toolPlacer = nullptr;
    std::unique_ptr<Session> m_session;  // after the views it reads
    // Goes before the session: a window being destroyed loses the keyboard, and the filter says so.
    std::unique_ptr<PianoKeyFilter> m_keyFilter;
};

}  // namespace pomelux
