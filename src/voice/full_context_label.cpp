#include "voice/full_context_label.h"

#include <string_view>

namespace pomelux {

namespace {

// The prosodic fields of a one-mora utterance: one breath group of one accent phrase of one
// mora, accent type 1, a noun (part of speech 02). The silence before it sees the phrase and
// its word as the next ones; the mora's phonemes sit at position 1 of 1 everywhere.
constexpr std::string_view kSilenceFields = "/A:xx+xx+xx/B:xx-xx_xx/C:xx_xx+xx/D:02+xx_xx"
                                            "/E:xx_xx!xx_xx-xx/F:xx_xx#xx_xx@xx_xx|xx_xx"
                                            "/G:1_1%0_xx_xx/H:xx_xx/I:xx-xx@xx+xx&xx-xx|xx+xx"
                                            "/J:1_1/K:1+1-1";
constexpr std::string_view kMoraFields = "/A:0+1+1/B:xx-xx_xx/C:02_xx+xx/D:xx+xx_xx"
                                         "/E:xx_xx!xx_xx-xx/F:1_1#0_xx@1_1|1_1"
                                         "/G:xx_xx%xx_xx_xx/H:xx_xx/I:1-1@1+1&1-1|1+1"
                                         "/J:xx_xx/K:1+1-1";

std::string label(const std::vector<std::string_view>& phones, std::size_t at)
{
    auto phone = [&phones, at](int offset) -> std::string_view {
        const auto index = static_cast<std::ptrdiff_t>(at) + offset;
        if (index < 0 || index >= static_cast<std::ptrdiff_t>(phones.size()))
            return "xx";
        return phones[static_cast<std::size_t>(index)];
    };
    std::string text;
    for (const auto& [separator, offset] : {std::pair{"", -2}, {"^", -1}, {"-", 0}, {"+", 1}, {"=", 2}})
        text.append(separator).append(phone(offset));
    text.append(at == 0 ? kSilenceFields : kMoraFields);
    return text;
}

}  // namespace

std::vector<std::string> syllableLabels(const KanaPhonemes& phonemes)
{
    std::vector<std::string_view> phones{"sil"};
    if (!phonemes.consonant.empty())
        phones.push_back(phonemes.consonant);
    phones.push_back(phonemes.vowel);
    phones.push_back("sil");
    std::vector<std::string> labels;
    for (std::size_t at = 0; at + 1 < phones.size(); ++at)
        labels.push_back(label(phones, at));
    return labels;
}

}  // namespace pomelux
