#include "ui/performance_marks.h"

#include "bank/phrase_bank.h"
#include "score/score.h"
#include "ui/kana_panel.h"
#include "ui/phrase_panel.h"
#include "ui/piano_roll_window.h"
#include "ui/slots_panel.h"

namespace pomelux {

void PerformanceMarks::syllableSung(int slot)
{
    if (m_score)
        m_kana.markSung(m_score->textStart(slot), m_score->textLength(slot));
    m_slots.markSung(slot);
    m_roll.syllableSung(slot);
}

void PerformanceMarks::phraseSyllableSung(int phrase, int record)
{
    if (m_bank) {
        // The lyric box shows the records' kana joined, as the bank's lyric is.
        const PhraseEntry& entry = m_bank->entry(phrase);
        int start = 0;
        for (int r = 0; r < record; ++r)
            start += characterCount(entry[static_cast<std::size_t>(r)].Kana);
        m_phrases.markSung(phrase, start, characterCount(entry[static_cast<std::size_t>(record)].Kana));
    }
    m_roll.phraseSyllableSung(phrase, record);
}

void PerformanceMarks::performanceEnded()
{
    m_kana.markSung(0, 0);
    m_slots.markSung(0);
    m_phrases.markSung(0, 0, 0);
    m_roll.performanceEnded();
}

}  // namespace pomelux
