/*
 * Turns pressed or typed kana into Score entries and keeps the kana panel's display in line with
 * them. Edits run inside an edit step, where the history can see them, and then redraw from the
 * Score's own text. The two slot methods at the end only move the display's selection.
 */
#include "session/score_commands.h"

#include "lyrics/lyric_text.h"
#include "perform/kana_controls.h"
#include "perform/kana_press.h"
#include "session/command_guard.h"
#include "session/edit_steps.h"
#include "state/main_state.h"

namespace pomelux {

void ScoreCommands::start()
{
    m.state.NoteOnBase = kPreviewNoteOn;
    m.state.score.setCount(0);
    m.state.ReadingMode = m_views.kana.readingModeTicked();
}

void ScoreCommands::pressKana(const KanaKey& key)
{
    m.edits.step([&] { m.guard.run([&] { pomelux::pressKana(key, m.state, m.link, m.pacer, m_views.kana); }); });
}

std::vector<std::string> ScoreCommands::enterLyrics(std::string_view text)
{
    const LyricSplit split = splitLyrics(text);
    // All or nothing: a single refused piece returns here, before the Score or the edit history is
    // touched.
    if (!split.refused.empty())
        return split.refused;
    // The whole text is one edit step, however many syllables it holds.
    m.edits.step([&] {
        m.guard.run([&] {
            constexpr bool kKept = true;  // as a press in reading mode keeps it
            for (const KanaKey& key : split.syllables) {
                // A full Score drops the remaining syllables, and the caller still gets an empty
                // list.
                if (m.state.score.count() >= Score::kSlots)
                    break;
                m.state.PhonemeCode = key.code;
                m.state.score.enter(key.kana, key.code, kKept);
            }
            m_views.kana.showScore(m.state.score.displayText());
        });
    });
    return {};
}

void ScoreCommands::setReadingMode(bool ticked)
{
    // Unticking leaves the preview length as it stands.
    if (ticked)
        m_views.kana.setPreviewLength(KanaControls::kDefaultPreviewLength);
    m.state.ReadingMode = ticked;
}

void ScoreCommands::eraseLastSyllable()
{
    m.edits.step([this] {
        m.guard.run([this] {
            // With nothing to erase, the display is left alone.
            if (m.state.score.eraseLast())
                m_views.kana.showScore(m.state.score.displayText());
        });
    });
}

void ScoreCommands::clearScore()
{
    m.edits.step([this] {
        m_views.kana.showScore({});
        m.state.score.clear();
    });
}

void ScoreCommands::selectSlot(int k)
{
    m_views.kana.selectInScore(m.state.score.textStart(k), m.state.score.textLength(k));
}

void ScoreCommands::placeCaretAfterSlot(int k)
{
    // A selection of length 0 is a bare caret: text starting at 4 with length 2 puts it at 6.
    m_views.kana.selectInScore(m.state.score.textStart(k) + m.state.score.textLength(k), 0);
}

}  // namespace pomelux
