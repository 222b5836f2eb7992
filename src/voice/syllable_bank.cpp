#include "voice/syllable_bank.h"

#include <system_error>

namespace pomelux {

namespace {

// Stands in until the voice model is rendered: the bank exists when the model's file does.
class PlaceholderBank : public SyllableBank {
public:
    std::size_t memoryBytes() const override { return 0; }
};

}  // namespace

std::shared_ptr<const SyllableBank> renderSyllableBank(const std::filesystem::path& model)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(model, error))
        return nullptr;
    return std::make_shared<PlaceholderBank>();
}

}  // namespace pomelux
