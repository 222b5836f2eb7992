#pragma once

#include "perform/performance_observer.h"

namespace pomelux {

class KanaPanel;
class PhraseBank;
class PhrasePanel;
class PianoRollWindow;
class Score;
class SlotsPanel;

/// Shows where a performance is: the sung syllable selected in the Score display and its pitch
/// label marked, the phrase row being read, the piano roll's cursor. Each report only changes
/// what the widgets show and schedules their repaint, which happens in the next wait's event
/// pumping: the loop's sends are never held up by painting.
class PerformanceMarks : public PerformanceObserver {
public:
    PerformanceMarks(KanaPanel& kana, SlotsPanel& slotsPanel, PhrasePanel& phrases, PianoRollWindow& roll)
        : m_kana(kana), m_slots(slotsPanel), m_phrases(phrases), m_roll(roll)
    {
    }

    /// The Score and the bank the performances sing, once the session holding them exists.
    void follow(const Score& score, const PhraseBank& bank)
    {
        m_score = &score;
        m_bank = &bank;
    }

    void syllableSung(int slot) override;
    void phraseSyllableSung(int phrase, int record) override;
    void performanceEnded() override;

private:
    KanaPanel& m_kana;
    SlotsPanel& m_slots;
    PhrasePanel& m_phrases;
    PianoRollWindow& m_roll;
    const Score* m_score = nullptr;
    const PhraseBank* m_bank = nullptr;
};

}  // namespace pomelux
