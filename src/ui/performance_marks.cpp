/*
 * Turns reports of sung syllables into marks on the score text, the slots, the phrase rows and the
 * piano roll. Both kinds of report pass through showSoon(), which keeps only the newest one and
 * starts a timer. The timer leads to showWhenAllowed() and from there to show(), while
 * performanceEnded() clears the marks without waiting.
 */
#include "ui/performance_marks.h"

#include "bank/phrase_bank.h"
#include "monitor/side_work_pacer.h"
#include "score/score.h"
#include "ui/kana_panel.h"
#include "ui/phrase_panel.h"
#include "ui/piano_roll_window.h"
#include "ui/slots_panel.h"

#include <QCoreApplication>

namespace pomelux {

PerformanceMarks::PerformanceMarks(KanaPanel& kana, SlotsPanel& slotsPanel, PhrasePanel& phrases, PianoRollWindow& roll,
                                   const SideWorkPacer& pacer)
    : m_kana(kana), m_slots(slotsPanel), m_phrases(phrases), m_roll(roll), m_pacer(pacer)
{
    m_showTimer.setSingleShot(true);
    m_showTimer.setTimerType(Qt::PreciseTimer);
    m_showTimer.setInterval(kShowAfterMs);
    QObject::connect(&m_showTimer, &QTimer::timeout, [this] { showWhenAllowed(); });
}

void PerformanceMarks::setShown(bool shown)
{
    if (!shown)
        performanceEnded();
    m_shown = shown;
}

void PerformanceMarks::syllableSung(int slot) { showSoon({0, slot}); }

void PerformanceMarks::phraseSyllableSung(int phrase, int record) { showSoon({phrase, record}); }

void PerformanceMarks::showSoon(const Report& report)
{
    if (!m_shown)
        return;
    // A second report within the wait overwrites the first, and start() restarts the running
    // timer, so the earlier syllable is never marked.
    m_pending = report;
    m_sinceReport.start();
    m_showTimer.start();
}

void PerformanceMarks::showWhenAllowed()
{
    if (!m_pacer.sideWorkAllowed()) {
        // Tries again after another interval; a report arriving meanwhile replaces the pending
        // one.
        m_showTimer.start();
        return;
    }
    show(m_pending);
    // The repaints and relayouts the marks asked for, done now rather than at whatever
    // event-processing point comes next.
    QCoreApplication::sendPostedEvents();
}

void PerformanceMarks::show(const Report& report)
{
    if (report.phrase == 0) {
        const int slot = report.index;
        if (m_score)
            m_kana.markSung(m_score->textStart(slot), m_score->textLength(slot));
        m_slots.markSung(slot);
        m_roll.syllableSung(slot, m_sinceReport);
        return;
    }
    const int record = report.index;
    if (m_bank) {
        // The lyric box shows the records' kana joined, as the bank's lyric is.
        const PhraseEntry& entry = m_bank->entry(report.phrase);
        // With records of 2, 1 and 3 characters, record 2 starts at 2 + 1 = 3 and marks 3
        // characters.
        int start = 0;
        for (int r = 0; r < record; ++r)
            start += characterCount(entry[static_cast<std::size_t>(r)].Kana);
        m_phrases.markSung(report.phrase, start, characterCount(entry[static_cast<std::size_t>(record)].Kana));
    }
    m_roll.phraseSyllableSung(report.phrase, record, m_sinceReport);
}

void PerformanceMarks::performanceEnded()
{
    // Must come first, or a report still pending could set a mark after the clearing below.
    m_showTimer.stop();
    m_kana.markSung(0, 0);
    m_slots.markSung(0);
    m_phrases.markSung(0, 0, 0);
    m_roll.performanceEnded();
}

}  // namespace pomelux
