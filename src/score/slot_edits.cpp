/*
 * Turns the typed length fields into values in one go, telling a text that is no integer from a
 * number out of range.
 */
#include "score/slot_edits.h"

#include "util/integer_text.h"

namespace pomelux {

std::optional<TypedLengths> parseTypedLengths(const std::array<std::string, Score::kSlots>& texts)
{
    TypedLengths lengths;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::int32_t value = 0;
        try {
            value = parseInteger(texts[i]);
        } catch (const ConversionError&) {
            return std::nullopt;
        }
        // 384 is stored; 385 or -1 leaves only this slot at nullopt and the loop goes on.
        if (value >= 0 && value <= SlotControls::kMaxLength)
            lengths[i] = value;
    }
    return lengths;
}

}  // namespace pomelux
