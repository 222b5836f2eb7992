/*
 * Keeps the phrase being edited: a press fills the slot after the counted ones, and display
 * positions are worked out from the slots' texts on request, in characters, not bytes.
 */
#include "score/score.h"

#include <algorithm>

namespace pomelux {

int characterCount(std::string_view utf8)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the others counts characters:
    // "ド#" is four bytes but 2.
    return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void Score::setCount(int count) { m_count = std::clamp(count, 0, kSlots); }

std::string Score::displayText() const
{
    std::string text;
    for (const ScoreSlot& slot : m_slots)
        text += slot.ScoreText;
    return text;
}

int Score::textStart(int k) const
{
    int start = 0;
    for (int i = 1; i < k; ++i)
        start += textLength(i);
    return start;
}

int Score::textLength(int k) const { return characterCount(slot(k).ScoreText); }

void Score::enter(std::string_view kana, std::uint8_t code, bool readingMode)
{
    // A full Score ignores the press; asking for slot 11 would make at() throw.
    if (m_count >= kSlots)
        return;
    ScoreSlot& next = slot(m_count + 1);
    next.ScoreText = kana;
    if (readingMode) {
        next.PhonemeCode = code;
        ++m_count;
    }
}

bool Score::eraseLast()
{
    if (m_count < 1)
        return false;
    slot(m_count) = ScoreSlot{};
    --m_count;
    return true;
}

void Score::clear()
{
    m_count = 0;
    m_slots.fill(ScoreSlot{});
}

}  // namespace pomelux
