#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pomelux {

/// The keyboard has two blocks laid out like a kana chart.
enum class KanaBlock : std::uint8_t { Plain, Contracted };

/// One kana button: the syllable it sings and where it stands.
struct KanaKey {
    std::uint8_t code;       // PhonemeCode sent in the LyricMessage
    std::string_view kana;   // caption, and the text stored in the Score
    int button;              // the button is named "Button<button>"
    KanaBlock block;
    int column;              // 0 is the rightmost column: the chart reads right to left
    int row;                 // 0 is the top row
};

inline constexpr std::size_t kKanaCount = 123;

/// The 123 kana buttons, ordered by code.
extern const std::array<KanaKey, kKanaCount> KanaTable;

/// The key of button `Button<number>`, if there is one.
std::optional<KanaKey> kanaByButton(int number);

/// The key whose caption is `kana` ("か", "きゃ"), if there is one.
std::optional<KanaKey> kanaByText(std::string_view kana);

}  // namespace pomelux
