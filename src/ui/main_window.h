#pragma once

#include "midi/midi_link.h"
#include "score/kana_entry.h"
#include "state/main_state.h"

#include <QMainWindow>

class QDialog;

namespace pomelux {

class Dialogs;
class KanaPanel;
class MidiOut;
class Pacer;
class PortPanel;
class VoicePanel;
struct KanaKey;

/// The dialogs the main window shows modally; they live as long as the window.
struct ToolDialogs {
    QDialog* about = nullptr;   // "バージョン情報"
    QDialog* sysEx = nullptr;   // "SysEx送信"
    QDialog* player = nullptr;  // "MIDI再生"
};

/// `TForm1`: composes the panels, owns the shared state and wires the controls to the core.
class MainWindow : public QMainWindow, private KanaEntryView {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 907;
    static constexpr int kClientHeight = 753;

    MainWindow(MidiOut& midiOut, Pacer& pacer, Dialogs& dialogs);
    ~MainWindow() override;

    void setToolDialogs(const ToolDialogs& dialogs) { m_tools = dialogs; }
    void centreOnScreen();

    const MainState& state() const { return m_state; }

public slots:
    void ComboBox1Change();
    void Button48Click();
    void Button139Click();
    void Button153Click();
    void kanaPress(const pomelux::KanaKey& key);
    void CheckBox4Click(bool ticked);
    void Button138Click();
    void Button118Click();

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

    // KanaEntryView
    void showScore(const std::string& text) override;
    int previewLength() const override;

    MainState m_state;
    MidiLink m_link;
    Pacer& m_pacer;
    Dialogs& m_dialogs;
    ToolDialogs m_tools;

    PortPanel* m_portPanel = nullptr;
    KanaPanel* m_kanaPanel = nullptr;
    VoicePanel* m_voicePanel = nullptr;
};

}  // namespace pomelux
