#pragma once

#include "bank/phrase_bank.h"

#include <array>
#include <string>

namespace pomelux {

/// The phrase panel's selection, lyric boxes and lyric list. A lyric box is a view of the bank
/// that is set when a phrase is stored and read back as text.
class PhraseControls {
public:
    virtual ~PhraseControls() = default;

    /// The selected phrase, 1..10, the first selected in table order (0 when none is).
    virtual int selectedPhrase() const = 0;
    virtual void selectPhrase(int k) = 0;

    /// Phrase k's lyric box.
    virtual void setLyric(int k, const std::string& text) = 0;
    /// The ten lyric boxes, phrase 1 first.
    virtual std::array<std::string, PhraseBank::kPhrases> lyrics() const = 0;

    /// `Memo1`, the lyric list.
    virtual void setLyricList(const std::string& text) = 0;
};

}  // namespace pomelux
