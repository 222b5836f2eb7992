#pragma once

#include "session/command_context.h"

#include <string>
#include <string_view>
#include <vector>

namespace pomelux {

class KanaControls;
struct KanaKey;

/// The kana panel's commands: syllables into the Score, typed or pressed, and its display.
class ScoreCommands {
public:
    struct Views {
        KanaControls& kana;
    };

    ScoreCommands(const CommandContext& context, const Views& views) : m(context), m_views(views) {}

    /// An empty Score, the preview note and the reading mode as the window starts.
    void start();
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

private:
    CommandContext m;
    Views m_views;
};

}  // namespace pomelux
