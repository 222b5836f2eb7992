#pragma once

#include "session/command_context.h"

namespace pomelux {

class KanaControls;
class PhraseControls;
class SlotControls;

/// The phrase panel's bank commands: phrases stored from the Score, recalled into it, erased.
class BankCommands {
public:
    struct Views {
        PhraseControls& phrases;
        SlotControls& slotControls;
        KanaControls& kana;  // the Score display a recall fills
    };

    BankCommands(const CommandContext& context, const Views& views) : m(context), m_views(views) {}

    /// "ﾌﾚｰｽﾞ登録": the Score into the selected phrase, and the selection on to the next.
    void registerPhrase();
    /// Quick-select: phrase k back into the Score and its controls; cuts a running pass.
    void recallPhrase(int k);
    void erasePhrase(int k);
    /// The lyric list afresh from the ten lyric boxes.
    void refreshLyricList();

private:
    CommandContext m;
    Views m_views;
};

}  // namespace pomelux
