#pragma once

#include "keys/keyboard_singer.h"
#include "keys/midi_input_parser.h"
#include "keys/score_recorder.h"
#include "session/command_context.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pomelux {

class MidiInput;
class PerformanceObserver;
class SettingsStore;
class SlotControls;

/// The source list's first item: our own input port, for other programs to connect to.
inline constexpr std::string_view kOwnInputItem = "他のプログラムから（Pomelux:入力）";

/// The MIDI input panel: its source list, the connection it shows and its check boxes.
class MidiInputControls {
public:
    struct Options {
        bool inTurn = true;        // "歌詞を順に歌う"
        bool recording = false;    // "入力で記録"
        bool withLengths = false;  // "長さも記録"
        bool operator==(const Options&) const = default;
    };

    virtual ~MidiInputControls() = default;
    /// Fills the list afresh; no item is selected afterwards.
    virtual void setSourceNames(const std::vector<std::string>& names) = 0;
    /// Shows item `index` as selected, without running the list's change handler.
    virtual void selectSource(int index) = 0;
    /// Shows no item selected, and that the chosen source `name` is not among the sources now.
    virtual void showMissingChoice(const std::string& name) = 0;
    /// Shows the source connected now; none: nothing is connected.
    virtual void showConnection(const std::optional<std::string>& source) = 0;
    /// Shows the check boxes so, without running their handlers.
    virtual void showOptions(const Options& options) = 0;
    /// Something came in from the keyboard.
    virtual void showActivity() = 0;
};

/// A MIDI keyboard: its source chosen by name and remembered, connected and disconnected, and
/// what it plays sung and recorded. While a loop runs (a read-aloud, continuous reading, the
/// serial receive loop) the keyboard waits in the singer's hold; when the loop ends it is played.
class MidiInputCommands {
public:
    struct Views {
        MidiInputControls& controls;
        MidiInput& input;
        SlotControls& slotControls;     // the bars the recorder writes
        PerformanceObserver& observer;  // marks the syllable each key sings
        SettingsStore& settings;        // the source last chosen or connected, the check boxes
    };

    MidiInputCommands(const CommandContext& context, const Views& views);

    /// Shows the remembered check boxes and the list with our own port alone. Nothing is listed
    /// yet: asking a JACK server maps and locks its memory, which the window's start is spared.
    void start();
    /// Asks for the sources, when the panel is shown and on "更新"; once they are listed, the
    /// remembered source is chosen (not connected).
    void refreshSources();
    /// The user chose item `index` of the list; −1, none.
    void chooseSource(int index);
    /// Opens the chosen source (without a choice the list's first item); one that cannot be
    /// opened is reported ("接続できません", the cause on stderr).
    void connect();
    /// Closes the input; the notes it left sounding end.
    void disconnect();
    void setOptions(const MidiInputControls::Options& options);
    /// The next key sings the Score's first syllable.
    void restartTurn() { m_singer.restart(); }

    /// The input has something: it is parsed, sung and recorded now.
    void inputArrived();
    /// A loop has started or ended.
    void loopsChanged();
    /// Run with the port poll: an input that has gone is closed and reported once.
    void poll();

    bool connected() const { return m_connected.has_value(); }

private:
    void listed(std::vector<std::string> sources);
    void apply(const MidiInputControls::Options& options);
    /// The item of that name now.
    std::optional<int> itemOf(const std::string& name) const;
    void showChoice();
    void report(const std::string& cause, std::string_view text);

    CommandContext m;
    Views m_views;
    MidiInputParser m_parser;
    ScoreRecorder m_recorder;
    KeyboardSinger m_singer;
    std::vector<std::string> m_items;        // as the list shows them: our own port first
    std::optional<std::string> m_chosen;     // the chosen item's name
    std::optional<std::string> m_connected;  // the item connected now
    bool m_listedOnce = false;
};

}  // namespace pomelux
