#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pomelux {

/// A slot's syllable; its pitch, length and gap are the positions of its controls.
struct ScoreSlot {
    std::string ScoreText;
    std::uint8_t PhonemeCode = 0;

    bool operator==(const ScoreSlot&) const = default;
};

/// The working phrase: ten slots, of which slots 1..count are sung.
class Score {
public:
    static constexpr int kSlots = 10;

    int count() const { return m_count; }
    void setCount(int count);

    /// Slot k, numbered 1..10.
    ScoreSlot& slot(int k) { return m_slots.at(static_cast<std::size_t>(k - 1)); }
    const ScoreSlot& slot(int k) const { return m_slots.at(static_cast<std::size_t>(k - 1)); }

    /// The ten ScoreTexts joined in slot order, as the Score display shows them.
    std::string displayText() const;

    /// Where slot k's text starts in the display, and how long it is, in characters.
    int textStart(int k) const;
    int textLength(int k) const;

    /// A kana press: its text goes into the slot after the last syllable; in reading mode the
    /// syllable is also kept (code and count), otherwise the next press replaces the text.
    void enter(std::string_view kana, std::uint8_t code, bool readingMode);

    /// "BS": drops the last syllable; false when the Score was empty.
    bool eraseLast();

    /// "消去": every syllable gone, count 0.
    void clear();

    bool operator==(const Score&) const = default;

private:
    std::array<ScoreSlot, kSlots> m_slots{};
    int m_count = 0;
};

/// Characters in a UTF-8 text (kana are one character, three bytes each).
int characterCount(std::string_view utf8);

}  // namespace pomelux
