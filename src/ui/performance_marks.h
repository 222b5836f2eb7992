#pragma once

#include "perform/performance_observer.h"

#include <QElapsedTimer>
#include <QTimer>

namespace pomelux {

class KanaPanel;
class PhraseBank;
class PhrasePanel;
class PianoRollWindow;
class Score;
class SlotsPanel;

/// Shows where a performance is: the sung syllable selected in the Score display and its pitch
/// label marked, the phrase row being read, the piano roll's cursor. A syllable's report is
/// shown a moment later, from a timer that comes due only in the wait after its note-on: the
/// read-aloud has an event-processing point between a lyric and its note, and a repaint there
/// would make the note late. The end is shown at once; nothing is sent after it.
class PerformanceMarks : public PerformanceObserver {
public:
    /// How long after its report a syllable is shown.
    static constexpr int kShowAfterMs = 2;

    PerformanceMarks(KanaPanel& kana, SlotsPanel& slotsPanel, PhrasePanel& phrases, PianoRollWindow& roll);

    /// The Score and the bank the performances sing, once the session holding them exists.
    void follow(const Score& score, const PhraseBank& bank)
    {
        m_score = &score;
        m_bank = &bank;
    }

    /// Whether the reports are shown at all (they are unless told otherwise); turning them off
    /// clears what is shown.
    void setShown(bool shown);

    void syllableSung(int slot) override;
    void phraseSyllableSung(int phrase, int record) override;
    void performanceEnded() override;

private:
    struct Report {
        int phrase = 0;  // 0: slot `index` of the Score; k: record `index` of bank phrase k
        int index = 0;
    };

    void show(const Report& report);

    QTimer m_showTimer;
    Report m_pending;
    QElapsedTimer m_sinceReport;
    KanaPanel& m_kana;
    SlotsPanel& m_slots;
    PhrasePanel& m_phrases;
    PianoRollWindow& m_roll;
    const Score* m_score = nullptr;
    const PhraseBank* m_bank = nullptr;
    bool m_shown = true;
};

}  // namespace pomelux
