#pragma once

#include "bank/phrase_bank.h"
#include "files/file_chooser.h"
#include "midi/midi_link.h"
#include "midi/midi_out.h"
#include "perform/invoke_by_name.h"
#include "perform/loop_locks.h"
#include "piano/keyboard_piano.h"
#include "session/session_controls.h"
#include "sound/sound_bars.h"
#include "sound/sound_messages.h"
#include "state/main_state.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pomelux {

/// The port list's last item, after the devices: the virtual output (device −1).
inline constexpr std::string_view kVirtualPortItem = "Pomelux（仮想ポート）";

class MidiOut;
class Pacer;
struct KanaKey;

/// The program's commands. Owns the main state, the MIDI link and the phrase bank, and reads and
/// moves the window's controls through their views. Each command runs as one guarded block: a
/// failure is reported once and abandons the rest, leaving what was done in place.
class Session : public NamedHandlers {
public:
    Session(MidiOut& midiOut, Pacer& pacer, const SessionControls& controls);
    /// Closes the serial port, resets and closes the MIDI port.
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// What the window does once its controls exist: empties the lyric list, lists the ports,
    /// sets the preview note and the reading mode.
    void start();

    /// The user chose item `index` of the port list (−1: none, which asks for the virtual port);
    /// the choice is kept by the item's name while the list changes.
    void choosePort(int index);
    /// Resets and closes whatever was open, opens the chosen port (without a choice the list's
    /// first item) and zeroes its effects; then moves the effect panel's bars back to their start,
    /// each bar that really moves sending its message. A port that cannot be opened is reported
    /// ("接続できません", the cause on stderr) and nothing more happens.
    void connectPort();
    void disconnectPort();
    /// Lists the ports afresh, the virtual port last; the chosen port stays chosen by its name.
    void refreshPorts();
    /// Plug and find, run every two seconds: while no command and no loop runs, lists the ports
    /// again when an output has appeared or vanished (as "更新" does), and when nothing is
    /// connected chooses an NSX-39 port that has appeared. A connection that has gone is reported
    /// once and closed. Returns whether the list changed.
    bool pollPorts();

    void pressKana(const KanaKey& key);
    /// Typed lyrics: split into syllables and entered as reading-mode kana presses, silently, up
    /// to the Score's last slot; a text with anything no syllable takes enters nothing.
    /// Returns what was refused, as typed (empty when the text was entered).
    std::vector<std::string> enterLyrics(std::string_view text);
    void setReadingMode(bool ticked);
    /// "BS": drops the Score's last syllable.
    void eraseLastSyllable();
    void clearScore();
    /// Highlights slot k's syllable in the Score display.
    void selectSlot(int k);
    /// Puts the display's caret right after slot k's syllable.
    void placeCaretAfterSlot(int k);

    /// "読み上げ": the read-aloud with its buttons locked and the serial output, which closes after.
    void readAloud();
    /// The read-aloud loop alone, as the serial link runs it by name: no locks, no serial output.
    void readAloudBare();
    void stopReadAloud();

    /// "ﾌﾚｰｽﾞ登録": the Score into the selected phrase, and the selection on to the next.
    void registerPhrase();
    /// Quick-select: phrase k back into the Score and its controls; cuts a running pass.
    void recallPhrase(int k);
    void erasePhrase(int k);
    /// The lyric list afresh from the ten lyric boxes.
    void refreshLyricList();

    /// "連続読上げ": phrases 1..10 with their repeat counts, buttons locked.
    void readContinuously();
    /// Ends continuous reading and unticks the read-aloud's repeat box.
    void stopContinuousReading();

    /// The effect list's item `index` was chosen (−1: none): a named effect's numbers go into the
    /// MSB and LSB fields; a blank item leaves them as they are.
    void chooseVariation(int index);
    /// "適用": the typed variation type to the module, and the effect send level to full.
    void applyVariation();
    /// A sound bar's position changed: its messages on channels 1, 2 and 10, then its display.
    void changeSoundBar(SoundBar bar);
    /// The EQ type selection moved to `type`.
    void chooseEqType(EqType type);
    /// "GM ON", "GM OFF" or "XG ON".
    void sendSystemMessage(SystemMessage message);
    /// "メロディ生成": random pitches for the ten slots and, when "発声時間も生成" is ticked, lengths.
    void generateMelody();

    /// A key went down in the window, whichever control has the focus (the piano when ticked).
    void pianoKeyDown(const PianoKey& key);
    /// A key came up: the note its press started ends, also when the piano is off by then.
    void pianoKeyUp(const PianoKey& key);
    /// A key came up where keys are not the piano's (another window, a popup, a text field, with
    /// Ctrl held): the note its press started ends.
    void pianoKeyUpElsewhere(const PianoKey& key);
    /// The window lost the keyboard: the keys still held end their notes now.
    void releasePianoKeys();
    /// "受信": the serial receive loop, buttons locked, until "停止" or the window closes.
    void receiveSerial();
    /// Ends the receive loop at the end of its pass.
    void stopSerialReceive();
    /// "名前を付けて保存(&A)": the whole bank into the chosen file, asking before one is replaced.
    void saveProjectAs();
    /// "開く(&O)": empties the Score and the lyric list, then reads the chosen file into the bank
    /// and the lyric boxes: all of it, or nothing when any of it fails.
    void openProject();
    /// "開く(&O)" with `path` already chosen, as for a song named on the command line: the same
    /// emptying, the same all-or-nothing read and the same "読み込みエラー！".
    void openProjectFile(const std::string& path);
    /// "新規(&N)": the Score, the lyric list, the lyric boxes and the whole bank emptied.
    void newProject();
    /// "SMF出力": the bank as a Standard MIDI File; nothing at all when no phrase holds a syllable.
    void exportSmf();

    /// Runs "Button155Click".."Button159Click" or "miku_1" as if its button had been pressed.
    void InvokeByName(std::string_view name) override;

    /// The window is closing: every loop is told to stop and the port is closed.
    void quit();
    /// Whether a loop (read-aloud, continuous reading, serial receive) is running now.
    bool loopRunning() const { return m_runningLoops > 0; }

    MainState& state() { return m_state; }
    const MainState& state() const { return m_state; }
    PhraseBank& bank() { return m_bank; }
    const PhraseBank& bank() const { return m_bank; }
    MidiLink& link() { return m_link; }

private:
    void guarded(const std::function<void()>& body, std::string_view failureText = ErrorReporter::kDefaultText);
    void listPorts();
    /// Shows the devices' names and the virtual port's item after them.
    void showPorts(std::vector<std::string> names);
    /// Chooses the first NSX-39 port among the devices that `before` did not hold.
    void chooseNewDevice(const std::vector<std::string>& before);
    /// The list's item of that name now (the virtual port's after the devices).
    std::optional<int> itemOf(const std::string& name) const;
    /// The device number that item `item` of the list opens (−1 for the virtual port).
    int deviceOfItem(int item) const;
    /// Selects the chosen port in the list, or shows that it is not there now.
    void showChoice();
    /// A connection whose port has gone is closed and reported once.
    void noticeLostConnection();
    void reportConnectFailure(const OpenFailure& failure);
    /// A loop with `loop`'s buttons locked; after it, however it ended, the buttons come back and
    /// the serial port closes, and only then is a failure reported.
    void performLocked(Loop loop, const std::function<void()>& perform);
    void readAloudWith(SerialHooks* hooks);
    /// The effect send level on one channel.
    void sendEffectLevel(int channel, int level);
    /// A save dialog's choice, kept only when no file of that name exists or the user agrees to
    /// replace it.
    std::optional<std::string> chooseFileToWrite(FileDialog dialog);
    /// What both open commands do; `choosePath` runs inside the guard, where a dialog's failure
    /// is reported like the file's.
    void openProjectFrom(const std::function<std::optional<std::string>()>& choosePath);

    MainState m_state;
    MidiLink m_link;
    Pacer& m_pacer;
    SessionControls m_controls;
    PhraseBank m_bank;
    int m_runningLoops = 0;
    int m_runningCommands = 0;  // guarded blocks under way: a wait inside one lets timers run
    bool m_connected = false;   // a port was opened and not closed since
    std::vector<std::string> m_deviceNames;  // as the port list shows them, before its last item
    std::optional<std::string> m_chosenPort;  // the chosen item's name; none until one is chosen
    KeyboardPiano m_piano{m_state, m_link, m_controls.voice, m_controls.piano};
};

}  // namespace pomelux
