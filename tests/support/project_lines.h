#pragma once

#include "bank/phrase_bank.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pomelux::test {

/// A project file as its lines, built in the test and changed by what a line means.
class ProjectLines {
public:
    enum class Field { SyllableCount, Kana, PhonemeCode, PitchStep, Duration, Gap, PhraseGap };

    /// A fresh bank's 519 lines: per phrase a 0, ten times an empty line and four 0s, then (phrases
    /// 1..9) the PhraseGap 0.
    ProjectLines()
    {
        for (int k = 1; k <= PhraseBank::kPhrases; ++k) {
            lines.emplace_back("0");
            for (int j = 0; j < PhraseBank::kSyllables; ++j)
                lines.insert(lines.end(), {"", "0", "0", "0", "0"});
            if (k < PhraseBank::kPhrases)
                lines.emplace_back("0");
        }
    }

    /// The number (from 1) of the line that holds `field` of phrase k, of record j for a syllable's fields.
    static int lineOf(int k, Field field, int j = 0)
    {
        const int block = 52 * (k - 1) + 1;
        switch (field) {
        case Field::SyllableCount:
            return block;
        case Field::PhraseGap:
            return block + 51;
        default:
            return block + 1 + 5 * j + (static_cast<int>(field) - static_cast<int>(Field::Kana));
        }
    }

    std::string& at(int k, Field field, int j = 0) { return lines.at(static_cast<std::size_t>(lineOf(k, field, j) - 1)); }

    /// The file: every line ended by `end`.
    std::vector<std::uint8_t> bytes(std::string_view end = "\r\n") const
    {
        std::string text;
        for (const std::string& line : lines)
            text.append(line).append(end);
        return {text.begin(), text.end()};
    }

    std::vector<std::string> lines;
};

/// The file's lines, each of which must end in CR LF; a line that does not is returned with a
/// mark ("<no CR LF>") so that a comparison shows it.
inline std::vector<std::string> splitCrLf(const std::vector<std::uint8_t>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

/// The first field in which two banks differ, described ("phrase 3 record 10 Gap: 5 / 7"); empty
/// when they hold the same values everywhere.
inline std::string bankDifference(const PhraseBank& a, const PhraseBank& b)
{
    for (int k = 1; k <= PhraseBank::kPhrases; ++k) {
        for (std::size_t r = 0; r < a.entry(k).size(); ++r) {
            const phrase& x = a.entry(k)[r];
            const phrase& y = b.entry(k)[r];
            if (x.Kana == y.Kana && x.SyllableCount == y.SyllableCount && x.PhonemeCode == y.PhonemeCode &&
                x.PitchStep == y.PitchStep && x.Duration == y.Duration && x.Gap == y.Gap)
                continue;
            const std::string where = "phrase " + std::to_string(k) + " record " + std::to_string(r) + " ";
            if (x.Kana != y.Kana)
                return where + "Kana: " + x.Kana + " / " + y.Kana;
            const struct {
                const char* name;
                long long x, y;
            } fields[] = {{"SyllableCount", x.SyllableCount, y.SyllableCount},
                          {"PhonemeCode", x.PhonemeCode, y.PhonemeCode},
                          {"PitchStep", x.PitchStep, y.PitchStep},
                          {"Duration", x.Duration, y.Duration},
                          {"Gap", x.Gap, y.Gap}};
            for (const auto& f : fields)
                if (f.x != f.y)
                    return where + f.name + ": " + std::to_string(f.x) + " / " + std::to_string(f.y);
        }
    }
    return {};
}

}  // namespace pomelux::test
