#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pomelux {

/// An XG variation type as the two number fields take it.
struct VariationType {
    std::uint8_t msb;
    std::uint8_t lsb;
};

/// One item of the effect list.
struct VariationEffect {
    std::string_view name;
    std::optional<VariationType> type;  // none: a blank item, which leaves the fields as they are
};

inline constexpr std::size_t kVariationEffectCount = 83;

/// The effect list's items in list order: 81 named effects, then two blank items.
extern const std::array<VariationEffect, kVariationEffectCount> VariationEffectTable;

}  // namespace pomelux
