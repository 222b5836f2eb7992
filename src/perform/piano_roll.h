#pragma once

#include <string>
#include <vector>

namespace pomelux {

class PhraseBank;
class Score;
class SlotControls;

/// One syllable as the piano roll draws it: its PitchStep, length and gap in time units, its kana.
struct RollNote {
    int pitch = 0;
    int length = 0;
    int gap = 0;
    std::string kana;
};

/// A phrase as performed: its syllables, the pause after them and the length of a time unit.
struct RollPhrase {
    std::vector<RollNote> notes;
    int pauseMs = 0;
    int unitMs = 1;
};

/// Where the roll is drawn: the time axis `width` pixels from `left`, PitchStep 0's row at `top`.
struct RollFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int rowHeight = 1;
};

struct RollRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const RollRect&) const = default;
};

/// One syllable on the timeline: its lyric goes out at `lyricMs`, its note sounds from `noteMs`
/// to `noteEndMs`, the next syllable's lyric follows its gap at `nextMs`.
struct RollBar {
    int lyricMs = 0;
    int noteMs = 0;
    int noteEndMs = 0;
    int nextMs = 0;
    RollRect rect;
};

/// The piano roll of a phrase: a bar per syllable and the pause after the last, scaled so that
/// the whole phrase fills the frame's width.
class RollLayout {
public:
    RollLayout(const RollPhrase& phrase, const RollFrame& frame);

    const std::vector<RollBar>& bars() const { return m_bars; }
    /// The pause after the last syllable, across every row.
    const RollRect& pause() const { return m_pause; }
    /// From the first lyric to the end of the pause.
    int totalMs() const { return m_totalMs; }
    /// The x of a moment of the phrase, `ms` after its first lyric; held to the frame.
    int x(double ms) const;
    /// The y of a PitchStep's row.
    int y(int pitch) const;

private:
    RollFrame m_frame;
    std::vector<RollBar> m_bars;
    RollRect m_pause;
    int m_totalMs = 0;
};

/// The Score's sung slots with the values their controls show now, as the read-aloud sings them.
RollPhrase scoreRoll(const Score& score, const SlotControls& slotControls);

/// Bank phrase k as continuous reading sings it at the speed bar's position.
RollPhrase bankRoll(const PhraseBank& bank, int k, int speedPosition);

}  // namespace pomelux
