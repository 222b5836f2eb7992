#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace pomelux {

class ButtonStates;
class ContinuousControls;
class FileChooser;
class FileStore;
class KanaControls;
class MelodyControls;
class MillisecondClock;
class PerformanceControls;
class PerformanceObserver;
class PhraseControls;
class PianoControls;
class RandomSource;
class ReceiveControls;
class SerialHooks;
class SerialPort;
class SlotControls;
class SoundControls;
class VoiceSource;

/// The port list of the MIDI port panel.
class PortControls {
public:
    virtual ~PortControls() = default;
    /// Fills the list afresh with the ports in device order; no item is selected afterwards.
    virtual void setPortNames(const std::vector<std::string>& names) = 0;
    /// Shows item `index` as selected, without running the list's change handler.
    virtual void selectPort(int index) = 0;
    /// Shows no item selected, and that the chosen port `name` is not among the ports now.
    virtual void showMissingChoice(const std::string& name) = 0;
};

/// Where a command that failed says so: the user sees the command's failure text.
class ErrorReporter {
public:
    static constexpr std::string_view kDefaultText = "エラー！";

    virtual ~ErrorReporter() = default;
    /// Shows `text` for a failure whose cause is `error`.
    virtual void reportError(const std::exception& error, std::string_view text) = 0;
    /// Shows "エラー！", the text of every command without one of its own.
    void reportError(const std::exception& error) { reportError(error, kDefaultText); }
};

/// The views of the window's controls that the session reads and moves (the controls are the
/// state, read at the moment a command needs them), and the dialogs and files it reaches.
struct SessionControls {
    PortControls& ports;
    KanaControls& kana;
    SlotControls& slotControls;
    PerformanceControls& performance;
    VoiceSource& voice;
    PhraseControls& phrases;
    ContinuousControls& continuous;
    SoundControls& sound;
    ButtonStates& buttons;
    SerialHooks& serial;
    ErrorReporter& errors;
    MelodyControls& melody;
    PianoControls& piano;
    RandomSource& random;     // the program's one generator, used by the melody alone
    MillisecondClock& clock;  // what the melody generator is reseeded from
    SerialPort& serialPort;
    ReceiveControls& receive;
    FileChooser& fileChooser;
    FileStore& fileStore;
    PerformanceObserver& performanceObserver;  // where the performances say where they are
};

}  // namespace pomelux
