#pragma once

#include "bank/phrase_bank.h"
#include "midi/midi_link.h"
#include "perform/continuous_controls.h"
#include "perform/invoke_by_name.h"
#include "perform/loop_locks.h"
#include "perform/performance_controls.h"
#include "score/kana_entry.h"
#include "score/slot_controls.h"
#include "serial/serial_hooks.h"
#include "state/main_state.h"

#include <QMainWindow>

#include <functional>

class QDialog;

namespace pomelux {

class Dialogs;
class KanaPanel;
class MidiOut;
class Pacer;
class PerformancePanel;
class PhrasePanel;
class PortPanel;
class SlotsPanel;
class VoicePanel;
struct KanaKey;

/// The dialogs the main window shows modally; they live as long as the window.
struct ToolDialogs {
    QDialog* about = nullptr;   // "バージョン情報"
    QDialog* sysEx = nullptr;   // "SysEx送信"
    QDialog* player = nullptr;  // "MIDI再生"
};

/// `TForm1`: composes the panels, owns the shared state and wires the controls to the core.
class MainWindow : public QMainWindow,
                   public NamedHandlers,
                   private KanaEntryView,
                   private PerformanceControls,
                   private ContinuousControls {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 907;
    static constexpr int kClientHeight = 753;

    MainWindow(MidiOut& midiOut, Pacer& pacer, Dialogs& dialogs);
    ~MainWindow() override;

    void setToolDialogs(const ToolDialogs& dialogs) { m_tools = dialogs; }
    void centreOnScreen();

    const MainState& state() const { return m_state; }

    /// The ten slots' pitch, length and gap controls and the phrase pause, read and set live.
    SlotControls& slotControls();

    /// The ten stored phrases; their records stay in place for the window's whole life.
    PhraseBank& bank() { return m_bank; }
    const PhraseBank& bank() const { return m_bank; }

    /// Runs a published handler by name, as the serial receive loop does.
    void InvokeByName(std::string_view name) override;

public slots:
    void ComboBox1Change();
    void Button48Click();
    void Button139Click();
    void Button153Click();
    void kanaPress(const pomelux::KanaKey& key);
    void CheckBox4Click(bool ticked);
    void Button138Click();
    void Button118Click();
    void selectSlot(int slot);
    void caretAfterSlot(int slot);
    void Button117Click();
    void Button152Click();
    void miku_1();

    void Button122Click();
    /// The quick-select buttons `Button155` .. `Button164`: phrase k back into the Score.
    void recallPhrase(int k);
    void Button155Click() { recallPhrase(1); }
    void Button156Click() { recallPhrase(2); }
    void Button157Click() { recallPhrase(3); }
    void Button158Click() { recallPhrase(4); }
    void Button159Click() { recallPhrase(5); }
    /// The erase buttons `Button140` .. `Button149`.
    void erasePhrase(int k);
    void Button124Click();
    void Button123Click();
    void Button120Click();
    void Button125Click();

    void N4Click() {}
    void LOAD1Click() {}
    void SaveAs1Click() {}
    void smf1Click() {}
    void N1Click();
    void SysEx1Click();
    void MIDI1Click();
    void N6Click() {}
    void Help1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void placeRegions();
    void listPorts();
    void handOverTo(QDialog* tool);

    /// Runs a loop handler; a close confirmed while it ran is carried out once every loop returned.
    template <typename Body>
    void runLoop(Body&& body);
    /// Runs a performance with its loop's buttons locked; after it, however it ended, the
    /// buttons come back and the serial port closes, then a failure is reported.
    void performLocked(Loop loop, const std::function<void()>& perform);

    // KanaEntryView
    void showScore(const std::string& text) override;
    int previewLength() const override;

    // PerformanceControls and ContinuousControls
    bool repeat() const override;
    VoiceSetting readVoice(DrumVariant variant) const override;
    int repeatCount(int phrase) const override;
    bool limitToFive() const override;
    bool repeatAll() const override;
    int speedPosition() const override;

    MainState m_state;
    MidiLink m_link;
    Pacer& m_pacer;
    Dialogs& m_dialogs;
    ToolDialogs m_tools;
    NoSerialHooks m_serialHooks;
    int m_runningLoops = 0;
    bool m_closeConfirmed = false;
    PhraseBank m_bank;

    PortPanel* m_portPanel = nullptr;
    KanaPanel* m_kanaPanel = nullptr;
    VoicePanel* m_voicePanel = nullptr;
    SlotsPanel* m_slotsPanel = nullptr;
    PerformancePanel* m_performancePanel = nullptr;
    PhrasePanel* m_phrasePanel = nullptr;
};

}  // namespace pomelux
