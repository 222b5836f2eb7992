#pragma once

#include <cstdint>
#include <string>

namespace pomelux {

struct KanaKey;
struct MainState;
class MidiLink;
class Pacer;

/// What a kana press needs of the window.
class KanaEntryView {
public:
    virtual ~KanaEntryView() = default;
    virtual void showScore(const std::string& text) = 0;
    /// The preview length bar, in milliseconds, read when the preview is already sounding.
    virtual int previewLength() const = 0;
};

inline constexpr std::uint32_t kPreviewNoteOn = 0x644890;  // 90 48 64: note 72 on channel 1

/// Sings the LyricMessage already in the shared buffer at note 72; the note keeps sounding.
void PreviewKana(MainState& state, MidiLink& link);

/// A kana button press: the Score takes the syllable, the display follows, the module sings it
/// for the preview length.
void pressKana(const KanaKey& key, MainState& state, MidiLink& link, Pacer& pacer, KanaEntryView& view);

}  // namespace pomelux
