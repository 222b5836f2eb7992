/*
 * Moves phrases between the Score and the bank and keeps the phrase panel in line; registering,
 * recalling and erasing each run as one edit step.
 */
#include "session/bank_commands.h"

#include "bank/lyric_list.h"
#include "bank/phrase_controls.h"
#include "bank/phrase_transfer.h"
#include "perform/kana_controls.h"
#include "session/command_guard.h"
#include "session/edit_steps.h"
#include "state/main_state.h"

#include <algorithm>
#include <string>

namespace pomelux {

void BankCommands::registerPhrase()
{
    const int k = m_views.phrases.selectedPhrase();
    if (k == 0)
        return;
    m.edits.step([&] {
        pomelux::registerPhrase(m.bank, k, m.state.score, m_views.slotControls);
        m_views.phrases.setLyric(k, m.bank.lyric(k));
        // The last phrase stays selected, as there is none after it.
        m_views.phrases.selectPhrase(std::min(k + 1, PhraseBank::kPhrases));
    });
}

void BankCommands::recallPhrase(int k)
{
    m.edits.step([this, k] {
        // The guard sits inside the step, so a standard exception from the recall is reported here
        // and does not leave the step's body.
        m.guard.run([this, k] {
            m_views.phrases.selectPhrase(k);
            pomelux::recallPhrase(m.bank, k,
                                  {m.state.score, m.state.flags, m_views.slotControls,
                                   [this](const std::string& text) { m_views.kana.showScore(text); }});
        });
    });
}

void BankCommands::erasePhrase(int k)
{
    m.edits.step([this, k] {
        m_views.phrases.setLyric(k, {});
        m.bank.erase(k);
    });
}

// The qualifier picks the free function, which the member of the same name would otherwise hide.
void BankCommands::refreshLyricList() { pomelux::refreshLyricList(m_views.phrases); }

}  // namespace pomelux
