/*
 * Lets code that knows only the abstract control interfaces read and drive the window's Qt
 * widgets. The interfaces deal in standard strings, numbers and small types, and each class here
 * binds one or more of them to a panel, window or dialog helper. The views own none of these
 * objects and hold no widget state of their own, only references, or button pointers in one case.
 * Whatever they refer to must therefore outlive them.
 */
#pragma once

#include "bank/phrase_controls.h"
#include "melody/melody_controls.h"
#include "files/file_chooser.h"
#include "perform/continuous_controls.h"
#include "perform/kana_controls.h"
#include "perform/loop_locks.h"
#include "perform/performance_controls.h"
#include "perform/voice_source.h"
#include "piano/piano_controls.h"
#include "serial/port_with_lamp.h"
#include "serial/receive_controls.h"
#include "serial/serial_output_controls.h"
#include "session/command_guard.h"
#include "session/midi_input_commands.h"
#include "session/port_commands.h"
#include "sound/sound_controls.h"

#include <array>

// Forward declarations are enough here because the classes hold only references and pointers to
// these types, and QString appears only as a return type. Code that calls into a panel has to
// include that panel's own header.
class QAbstractButton;
class QString;
class QWidget;

namespace pomelux {

class Dialogs;
class KanaPanel;
class MelodyPanel;
class MidiInputWindow;
class PerformancePanel;
class PhrasePanel;
class PianoPanel;
class PortPanel;
class SerialPanel;
class SlotsPanel;
class SoundPanel;
class VoicePanel;

// The core's views of the window's controls, each over the panel that holds those controls.

class MidiInputWindowView : public MidiInputControls {
public:
    explicit MidiInputWindowView(MidiInputWindow& window) : m_window(window) {}
    void setSourceNames(const std::vector<std::string>& names) override;
    void selectSource(int index) override;
    void showMissingChoice(const std::string& name) override;
    // The optional lets a caller tell "no source" apart from a source whose name happens to be
    // empty.
    void showConnection(const std::optional<std::string>& source) override;
    // Takes the same Options type that options() below returns. That getter is not marked as an
    // override, so callers reach it through this concrete class.
    void showOptions(const Options& options) override;
    void showActivity() override;
    /// The boxes as they are ticked now.
    Options options() const;

private:
    // A reference cannot be bound anew, so the view stays with one window for its whole life and
    // cannot be copy-assigned.
    MidiInputWindow& m_window;
};

class PortPanelView : public PortControls {
public:
    explicit PortPanelView(PortPanel& panel) : m_panel(panel) {}
    void setPortNames(const std::vector<std::string>& names) override;
    void selectPort(int index) override;
    void showMissingChoice(const std::string& name) override;

private:
    PortPanel& m_panel;
};

class KanaPanelView : public KanaControls {
public:
    explicit KanaPanelView(KanaPanel& panel) : m_panel(panel) {}
    void showScore(const std::string& text) override;
    void selectInScore(int start, int length) override;
    int previewLength() const override;
    // The length is in milliseconds, and previewLength() is the matching getter.
    void setPreviewLength(int milliseconds) override;
    bool readingModeTicked() const override;

private:
    KanaPanel& m_panel;
};

class PerformancePanelView : public PerformanceControls {
public:
    explicit PerformancePanelView(PerformancePanel& panel) : m_panel(panel) {}
    // The panel's own getter for this box is called repeatTicked(), while the setter has the same
    // name on both sides.
    bool repeat() const override;
    void setRepeat(bool ticked) override;

private:
    PerformancePanel& m_panel;
};

class VoicePanelView : public VoiceSource {
public:
    explicit VoicePanelView(VoicePanel& panel) : m_panel(panel) {}
    // The setting is returned by value, and the variant is the caller's choice at each call, not
    // something the view remembers.
    VoiceSetting readVoice(DrumVariant variant) const override;

private:
    VoicePanel& m_panel;
};

/// The phrase panel holds both the bank's controls and those of continuous reading.
class PhrasePanelView : public PhraseControls, public ContinuousControls {
public:
    // One object serves both interfaces, so it can be handed out as either base and both look at
    // the same panel.
    explicit PhrasePanelView(PhrasePanel& panel) : m_panel(panel) {}

    // The panel counts phrases from 1 and answers 0 when no row is selected, so a caller should
    // test for 0 before using the result as a phrase number.
    int selectedPhrase() const override;
    void selectPhrase(int k) override;
    void setLyric(int k, const std::string& text) override;
    // The array counts from 0 while phrases count from 1: the lyric of phrase 3 is element 2.
    std::array<std::string, PhraseBank::kPhrases> lyrics() const override;
    void setLyricList(const std::string& text) override;

    // The panel answers with the number of readings, 1 to 4, not with the bar's position. Rows
    // without a bar answer 1.
    int repeatCount(int phrase) const override;
    bool limitToFive() const override;
    bool repeatAll() const override;
    // In the panel this is the slider's raw position, 0 to 7, not the number displayed beside it,
    // which runs from -5 to 2.
    int speedPosition() const override;

private:
    PhrasePanel& m_panel;
};

class SoundPanelView : public SoundControls {
public:
    explicit SoundPanelView(SoundPanel& panel) : m_panel(panel) {}
    int position(SoundBar bar) const override;
    void setPosition(SoundBar bar, int position) override;
    // The number to show is passed in separately from the bar's position, so the two may be on
    // different scales.
    void showValue(SoundBar bar, int value) override;
    // This and the two variation getters return text, not numbers, so the caller has to deal with
    // empty or non-numeric input.
    std::string controllerNumberText() const override;
    std::string variationMsbText() const override;
    std::string variationLsbText() const override;
    void setVariationTexts(const std::string& msb, const std::string& lsb) override;

private:
    SoundPanel& m_panel;
};

/// The serial panel holds the output formats, the receive controls and the lamp.
class SerialPanelView : public SerialOutputControls, public ReceiveControls, public SerialLamp {
public:
    explicit SerialPanelView(SerialPanel& panel) : m_panel(panel) {}

    bool outputTicked() const override;
    SerialFormat format() const override;
    bool type1LineFeed() const override;
    bool type2LineFeed() const override;
    // Like the note-off getter below, this returns text, so turning it into a byte and checking
    // its range is left to the caller.
    std::string noteOnByteText() const override;
    std::string noteOffByteText() const override;

    int pollPause() const override;
    bool singAfterRecall() const override;
    bool ringing() const override;
    int ringPasses() const override;
    int cutPause() const override;
    void showReceived(char character) override;

    void setLampLit(bool lit) override;

private:
    SerialPanel& m_panel;
};

/// The objectName of the window's button that `button` stands for.
QString lockedButtonName(LockedButton button);

/// The buttons the loops lock, found by their objectName once, when the window is built.
class WindowButtons : public ButtonStates {
public:
    /// Throws std::logic_error naming the first button the window does not hold.
    explicit WindowButtons(QWidget& window);
    void setButtonEnabled(LockedButton button, bool enabled) override;

private:
    // The buttons belong to the window's widget tree, so nothing is deleted here. The braces make
    // each entry null until the constructor fills it in.
    std::array<QAbstractButton*, kLockedButtonCount> m_buttons{};
};

/// Failures as the program's message box, with the cause on stderr for whoever looks.
class MessageBoxErrors : public ErrorReporter {
public:
    MessageBoxErrors(Dialogs& dialogs, QWidget& parent) : m_dialogs(dialogs), m_parent(parent) {}
    using ErrorReporter::reportError;
    // Declaring this overload alone would hide the other reportError() overloads of the base
    // class; the using-declaration above keeps them callable on this type.
    void reportError(const std::exception& error, std::string_view text) override;

private:
    Dialogs& m_dialogs;
    QWidget& m_parent;
};

/// The menu's file dialogs (`SaveDialog1`, `OpenDialog1`, `SaveDialog2`) and questions.
class DialogFileChooser : public FileChooser {
public:
    DialogFileChooser(Dialogs& dialogs, QWidget& parent) : m_dialogs(dialogs), m_parent(parent) {}
    // The result may hold no name at all, so a caller must test it before using the string.
    std::optional<std::string> chooseFile(FileDialog dialog) override;
    bool confirm(std::string_view question) override;
    SaveAnswer askToSave(std::string_view question) override;

private:
    Dialogs& m_dialogs;
    QWidget& m_parent;
};

// Declares getters only: nothing in the melody panel is set through this view.
class MelodyPanelView : public MelodyControls {
public:
    explicit MelodyPanelView(MelodyPanel& panel) : m_panel(panel) {}
    int centre() const override;
    int rate() const override;
    bool lengthsTicked() const override;
    int lengthUnit() const override;
    int lengthRate() const override;

private:
    MelodyPanel& m_panel;
};

/// The piano's controls, and "ドレミ表示" of the slots panel, which names its notes too.
class PianoPanelView : public PianoControls {
public:
    // The slots panel is taken by const reference because it is only asked about its box, while
    // the piano panel is also written to.
    PianoPanelView(PianoPanel& panel, const SlotsPanel& slotsPanel) : m_panel(panel), m_slotsPanel(slotsPanel) {}
    bool pianoTicked() const override;
    int octavePosition() const override;
    void setOctavePosition(int position) override;
    void showNote(const std::string& name) override;
    bool solfegeTicked() const override;

private:
    PianoPanel& m_panel;
    const SlotsPanel& m_slotsPanel;
};

}  // namespace pomelux
