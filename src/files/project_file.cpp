/*
 * Turns a PhraseBank into lines of text and back. Writer and reader walk the phrases and their
 * syllable records in the same fixed order, and no line carries a label, so a field added or moved
 * in one must be added or moved in the other. Reading goes through Lines, which takes one line per
 * field and counts them, so that a failure can name its line.
 */
#include "files/project_file.h"

#include "bank/phrase_bank.h"
#include "files/cp932_text.h"
#include "score/slot_controls.h"
#include "util/integer_text.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace pomelux {

namespace {

// Each code travels as a data byte of every LyricMessage, where 80..FF would read as a status byte.
constexpr int kMaxPhonemeCode = 0x7F;

std::size_t at(int index) { return static_cast<std::size_t>(index); }

// Shared by writer and reader, so that they agree on which phrase goes without the line.
bool hasPhraseGapLine(int k) { return k < PhraseBank::kPhrases; }

// A cursor over the file's bytes. It holds a view, so the bytes must outlive it. Each typed reader
// below takes exactly one line.
class Lines {
public:
    explicit Lines(std::span<const std::uint8_t> bytes)
        : m_rest(reinterpret_cast<const char*>(bytes.data()), bytes.size())
    {
    }

    /// The next line without its line end; a line past the end of the file reads as empty.
    std::string_view next()
    {
        // Counted before the line is taken, so fail() names the line just read, the first being 1.
        ++m_number;
        // Without a line feed `end` is npos: the whole rest is the line, and nothing remains for
        // later calls.
        const std::size_t end = m_rest.find('\n');
        std::string_view line = m_rest.substr(0, end);
        m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        return line;
    }

    [[noreturn]] void fail(const std::string& why) const
    {
        throw ProjectFileError(m_number, why);
    }

    std::int32_t number()
    {
        const std::string_view text = next();
        try {
            return parseInteger(text);
        } catch (const ConversionError& error) {
            fail(error.what());
        }
    }

    /// Positions beyond a control's range are held to it, as the control would hold them.
    std::int32_t position(int max) { return std::clamp(number(), 0, max); }

    std::string kana()
    {
        const std::string_view text = next();
        try {
            return m_text.toUtf8(text);
        } catch (const EncodingError& error) {
            fail(std::string("not Shift-JIS text: ") + error.what());
        }
    }

    std::uint8_t phonemeCode()
    {
        // The low byte alone is kept before the check: 261 becomes 5, while -1 becomes 255 and is
        // refused.
        const auto code = static_cast<std::uint8_t>(number() & 0xFF);
        if (code > kMaxPhonemeCode)
            fail("PhonemeCode " + std::to_string(code) + " is above 7F");
        return code;
    }

    // Unlike a position, a count out of range is refused, not clamped.
    std::int32_t syllableCount()
    {
        const std::int32_t count = number();
        if (count < 0 || count > PhraseBank::kSyllables)
            fail("a syllable count of " + std::to_string(count) + " is outside 0..10");
        return count;
    }

private:
    std::string_view m_rest;
    int m_number = 0;
    Cp932Text m_text;
};

void readPhrase(Lines& lines, PhraseEntry& entry, bool phraseGapLine)
{
    // The phrase's count lives in its first record. It does not shorten the loop: records beyond
    // the count are stored too, so a phrase takes the same number of lines whatever its count.
    entry[0].SyllableCount = lines.syllableCount();
    for (int j = 0; j < PhraseBank::kSyllables; ++j) {
        phrase& record = entry[at(j)];
        record.Kana = lines.kana();
        record.PhonemeCode = lines.phonemeCode();
        record.PitchStep = lines.position(SlotControls::kMaxPitchStep);
        record.Duration = lines.position(SlotControls::kMaxLength);
        record.Gap = lines.position(SlotControls::kMaxGap);
    }
    // Without the line, the gap keeps the value the bank had before.
    if (phraseGapLine)
        entry[PhraseBank::kPhraseGapRecord].Gap = lines.position(SlotControls::kMaxPhraseGap);
}

}  // namespace

std::vector<std::uint8_t> writeProjectFile(const PhraseBank& bank)
{
    Cp932Text kana;
    std::string text;
    const auto line = [&text](std::string_view value) {
        text += value;
        text += "\r\n";
    };
    const auto number = [&line](std::int64_t value) { line(std::to_string(value)); };
    for (int k = 1; k <= PhraseBank::kPhrases; ++k) {
        const PhraseEntry& entry = bank.entry(k);
        number(entry[0].SyllableCount);
        for (int j = 0; j < PhraseBank::kSyllables; ++j) {
            const phrase& record = entry[at(j)];
            // A line feed inside a kana would make two lines of one and shift every field after
            // it.
            if (record.Kana.find('\n') != std::string::npos)
                throw EncodingError("a kana text holds a line feed");
            line(kana.fromUtf8(record.Kana));
            number(record.PhonemeCode);
            number(record.PitchStep);
            number(record.Duration);
            number(record.Gap);
        }
        if (hasPhraseGapLine(k))
            number(entry[PhraseBank::kPhraseGapRecord].Gap);
    }
    return {text.begin(), text.end()};
}

void readProjectFile(std::span<const std::uint8_t> bytes, PhraseBank& bank)
{
    // Into a copy: the bank changes only once the whole file has read. Lines after the last
    // are never looked at.
    PhraseBank loaded = bank;
    Lines lines(bytes);
    for (int k = 1; k <= PhraseBank::kPhrases; ++k)
        readPhrase(lines, loaded.entry(k), hasPhraseGapLine(k));
    bank = loaded;
}

}  // namespace pomelux
