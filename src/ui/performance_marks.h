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
class SideWorkPacer;
class SlotsPanel;

/// Shows where a performance is: the sung syllable selected in the Score display and its pitch
/// label marked, the phrase row being read, the piano roll's cursor. A syllable's report is
/// shown a moment later, from a timer, and only where the pacer allows side work, and it is
/// painted there and then: the read-aloud has event-processing points between a lyric and its
/// note and after the note's end, and a repaint left to one of them would make the next send
/// late. The end is shown at once; nothing is sent after it.
class PerformanceMarks : public PerformanceObserver {
public:
    /// How long after its report a syllable is shown.
    static constexpr int kShowAfterMs = 2;

    PerformanceMarks(KanaPanel& kana, SlotsPanel& slotsPanel, PhrasePanel& phrases, PianoRollWindow& roll,
                     const SideWorkPacer& pacer);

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

    void showSoon(const Report& report);
    void showWhenAllowed();
    void show(const Report& report);

    QTimer m_showTimer;
    Report m_pending;
    QElapsedTimer m_sinceReport;
    KanaPanel& m_kana;
    SlotsPanel& m_slots;
    PhrasePanel& m_phrases;
    PianoRollWindow& m_roll;
    const SideWorkPacer& m_pacer;
    const Score* m_score = nullptr;
    const PhraseBank* m_bank = nullptr;
    bool m_shown = true;
};

}  // namespace pomelux
