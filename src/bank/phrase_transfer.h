#pragma once

#include <functional>
#include <string>

namespace pomelux {

class PhraseBank;
class Score;
class SlotControls;
struct LoopFlags;

/// Copies the Score and the positions of every slot control and of the phrase pause bar into
/// phrase k, all ten slots whatever the Score's count.
void registerPhrase(PhraseBank& bank, int k, const Score& score, const SlotControls& slots);

/// What a recall writes besides the Score.
struct RecallTarget {
    Score& score;
    LoopFlags& flags;
    SlotControls& controls;
    std::function<void(const std::string&)> showScore;  // the Score display
};

/// Loads phrase k back: raises PhraseAdvance, fills the Score and its display, then moves the
/// controls (all pitches, all lengths, all gaps, the phrase pause), each running its change
/// behaviour as a user's move would.
void recallPhrase(const PhraseBank& bank, int k, const RecallTarget& target);

}  // namespace pomelux
