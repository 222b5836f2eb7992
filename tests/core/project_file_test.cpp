/*
 * Checks that a phrase bank survives being written to a project file and read back, and that a bad
 * file is refused whole. A file is plain text in code page 932 with one value per line;
 * ProjectLines builds such files and finds the line of a field, so a test can spoil a single
 * value. Reading goes into an existing bank: stored fields are replaced, the others keep their
 * values, and after a refusal the bank is as it was. Most comparisons use bankDifference, which
 * gives an empty text for equal banks.
 */
#include "bank/phrase_bank.h"
#include "files/cp932_text.h"
#include "files/project_file.h"
#include "score/kana_table.h"
#include "support/project_lines.h"

#include <gmock/gmock.h>

#include <optional>

namespace pomelux::test {
namespace {

using ::testing::HasSubstr;
using Field = ProjectLines::Field;

phrase& record(PhraseBank& bank, int k, int r) { return bank.entry(k)[static_cast<std::size_t>(r)]; }

/// Why the file was refused; empty when it loaded.
std::string refusal(const std::vector<std::uint8_t>& file, PhraseBank& bank)
{
    // Only ProjectFileError counts as a refusal. Another exception passes through and fails the
    // test.
    try {
        readProjectFile(file, bank);
    } catch (const ProjectFileError& error) {
        return error.what();
    }
    return {};
}

/// A bank in which every field that a file stores and every field it does not has a value of its own.
PhraseBank spreadBank(std::size_t firstKana)
{
    PhraseBank bank;
    for (int k = 1; k <= 10; ++k) {
        for (int j = 0; j < 10; ++j) {
            // Runs from 0 to 99 over all slots of the bank and drives every value below.
            const int i = 10 * (k - 1) + j;
            const KanaKey& key = KanaTable[(firstKana + static_cast<std::size_t>(i)) % KanaTable.size()];
            // The remainders keep each value inside its control's range: 0 to 60, 0 to 384 and 0
            // to 96. Slot 4 of phrase 2 has i = 13 and gets pitch 91 % 61 = 30, length 481 % 385 =
            // 96 and gap 143 % 97 = 46.
            record(bank, k, j) = {std::string(key.kana), 0, key.code, (7 * i) % 61, (37 * i) % 385, (11 * i) % 97};
        }
        // Set after the loop, which writes a count of 0 into record 0. The counts stay within 0 to
        // 10: phrase 1 gets 4, phrase 7 gets 10 and phrase 8 gets 0.
        record(bank, k, 0).SyllableCount = (k + 3) % 11;
        record(bank, k, 10).Gap = 9 * k;
    }
    return bank;
}

/// Values of the fields that a file leaves alone: they must outlive a load.
void markUnstoredFields(PhraseBank& bank)
{
    for (int k = 1; k <= 10; ++k) {
        record(bank, k, 4).SyllableCount = 40 + k;
        // Changes everything in record 10 except the gap, which a file does store for phrases 1 to
        // 9.
        record(bank, k, 10) = {"x", 3, 4, 5, 6, record(bank, k, 10).Gap};
    }
    // Phrase 10 has no phrase gap line, so its gap belongs to the fields that are left alone.
    record(bank, 10, 10).Gap = 77;
}

// A phrase is a count and ten slots of five lines, 51 in all, and phrases 1 to 9 add a line for
// their gap: 10 * 51 + 9 = 519.
TEST(ProjectFile, AFreshBankIs519LinesOfThePattern)
{
    const std::vector<std::string> lines = splitCrLf(writeProjectFile(PhraseBank{}));
    EXPECT_EQ(lines.size(), 519u);
    EXPECT_EQ(lines, ProjectLines().lines);
}

// Fixes the order of the lines: the count, then kana, code, pitch, length and gap for each slot.
// Slot 3 lies beyond the count of 2 but is written all the same, its empty kana as a blank line.
TEST(ProjectFile, TwoSyllablesOfPhraseOneByteForByte)
{
    PhraseBank bank;
    record(bank, 1, 0) = {"あ", 2, 0x00, 24, 96, 0};
    record(bank, 1, 1) = {"い", 0, 0x01, 24, 96, 0};
    record(bank, 1, 2) = {"", 0, 0x00, 30, 200, 7};  // slot 3 as its controls stood
    const std::vector<std::uint8_t> file = writeProjectFile(bank);
    const std::string_view start = "2\r\n\x82\xA0\r\n0\r\n24\r\n96\r\n0\r\n\x82\xA2\r\n1\r\n24\r\n96\r\n0\r\n"
                                   "\r\n0\r\n30\r\n200\r\n7\r\n";
    ASSERT_GE(file.size(), start.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(start.size())), start);
}

// Two banks hold the 123 kana between them; the fields a file does not store keep the loading
// bank's values, phrase 10's PhraseGap among them.
TEST(ProjectFile, SaveThenLoadGivesBackEveryStoredFieldAndKeepsTheRest)
{
    // 100 slots cannot hold 123 kana. The first bank takes entries 0 to 99, the second 100 to 122
    // and then starts over at 0.
    for (std::size_t firstKana : {std::size_t{0}, std::size_t{100}}) {
        const PhraseBank saved = spreadBank(firstKana);
        PhraseBank loaded;
        markUnstoredFields(loaded);
        readProjectFile(writeProjectFile(saved), loaded);

        PhraseBank expected = saved;
        // Puts the same marks on the expected bank that the loading bank had before the load. The
        // result is the stored fields of one and the unstored fields of the other.
        markUnstoredFields(expected);
        EXPECT_EQ(bankDifference(loaded, expected), "") << "kana from " << firstKana;
    }
}

TEST(ProjectFile, LinesEndedByLineFeedAloneOrUnendedLoadAlikeAndLinesAfterTheLastAreIgnored)
{
    ProjectLines lines;
    lines.at(2, Field::SyllableCount) = "1";
    lines.at(2, Field::Kana) = "\x82\xA9";  // か
    lines.at(2, Field::PhonemeCode) = "5";
    lines.at(10, Field::Gap, 9) = "12";
    PhraseBank fromCrLf;
    readProjectFile(lines.bytes(), fromCrLf);
    // Makes sure the reference bank holds the edited values, or the comparisons below could agree
    // on a bank that was not loaded at all.
    ASSERT_EQ(fromCrLf.lyric(2), "か");
    ASSERT_EQ(record(fromCrLf, 10, 9).Gap, 12);

    std::vector<std::uint8_t> unended = lines.bytes();
    // Cuts the last CR LF, so the final line ends with the file.
    unended.resize(unended.size() - 2);
    std::vector<std::uint8_t> trailing = lines.bytes();
    for (char c : std::string_view("garbage\r\n\x80\xFF\r\n"))
        trailing.push_back(static_cast<std::uint8_t>(c));
    for (const auto& file : {lines.bytes("\n"), unended, trailing}) {
        PhraseBank bank;
        readProjectFile(file, bank);
        EXPECT_EQ(bankDifference(bank, fromCrLf), "");
    }
}

// One text put into one field of phrase 3, and what must come of it.
struct ValueCase {
    Field field;
    const char* text;
    std::optional<int> loaded;  // nothing: the file is refused
};

int loadedValue(const PhraseBank& bank, Field field)
{
    // Index 2 is the slot that the test edits. The count is always read from record 0 and the
    // phrase gap from record 10.
    const phrase& r = bank.entry(3)[field == Field::PhraseGap ? 10 : 2];
    switch (field) {
    case Field::SyllableCount:
        return bank.entry(3)[0].SyllableCount;
    case Field::PhonemeCode:
        return r.PhonemeCode;
    case Field::PitchStep:
        return r.PitchStep;
    case Field::Duration:
        return r.Duration;
    default:
        return r.Gap;
    }
}

// A count outside 0..10 would break every reader of the bank, and a PhonemeCode above 7F would
// go out as a status byte; positions outside a control's range are held to it.
TEST(ProjectFile, NumbersAreKeptClampedOrRefusedByField)
{
    // Counts are refused outside their range, while positions are moved to the nearest end. A
    // PhonemeCode is first cut to its low byte and then checked: 300 - 256 = 44 and -212 + 256 =
    // 44 load, but 384 - 256 = 128 is refused. Leading spaces are accepted, trailing ones are not,
    // and a number too large for 32 bits is refused instead of clamped.
    const ValueCase cases[] = {
        // field               text            loaded
        {Field::SyllableCount, "10", 10},
        {Field::SyllableCount, "$A", 10},
        {Field::SyllableCount, "11", std::nullopt},
        {Field::SyllableCount, "-1", std::nullopt},
        {Field::PhonemeCode, "300", 44},
        {Field::PhonemeCode, "-212", 44},
        {Field::PhonemeCode, "127", 127},
        {Field::PhonemeCode, "128", std::nullopt},
        {Field::PhonemeCode, "255", std::nullopt},
        {Field::PhonemeCode, "384", std::nullopt},
        {Field::PitchStep, "60", 60},
        {Field::PitchStep, "61", 60},
        {Field::PitchStep, "-3", 0},
        {Field::Duration, "384", 384},
        {Field::Duration, "2147483647", 384},
        {Field::Duration, "-1", 0},
        {Field::Gap, "97", 96},
        {Field::PhraseGap, "200", 96},
        {Field::PhraseGap, "-2147483648", 0},
        {Field::Gap, "   5", 5},
        {Field::Gap, "5 ", std::nullopt},
        {Field::Gap, "", std::nullopt},
        {Field::Gap, "1.5", std::nullopt},
        {Field::Gap, "2147483648", std::nullopt},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at line " + std::to_string(ProjectLines::lineOf(3, c.field, 2)));
        ProjectLines lines;
        lines.at(3, c.field, 2) = c.text;
        // Starts from a filled bank, so a reader that stores values before it meets the bad line
        // would leave a difference.
        PhraseBank bank = spreadBank(0);
        const PhraseBank before = bank;
        const std::string why = refusal(lines.bytes(), bank);
        if (c.loaded) {
            EXPECT_EQ(why, "");
            EXPECT_EQ(loadedValue(bank, c.field), *c.loaded);
        } else {
            EXPECT_THAT(why, HasSubstr("line " + std::to_string(ProjectLines::lineOf(3, c.field, 2)) + ":"));
            EXPECT_EQ(bankDifference(bank, before), "") << "a refused file changes nothing";
        }
    }
}

TEST(ProjectFile, AFileThatEndsEarlyFailsAtItsFirstMissingNumberAndChangesNothing)
{
    const std::pair<std::size_t, const char*> cases[] = {
        // lines kept  fails at
        {518, "line 519:"},
        {517, "line 518:"},
        {467, "line 468:"},  // phrase 9's PhraseGap
        {1, "line 3:"},      // a missing kana line reads as empty, its PhonemeCode fails
        {0, "line 1:"},
    };
    for (auto [kept, failsAt] : cases) {
        SCOPED_TRACE(kept);
        ProjectLines lines;
        lines.at(1, Field::SyllableCount) = "1";
        lines.lines.resize(kept);
        PhraseBank bank = spreadBank(0);
        const PhraseBank before = bank;
        EXPECT_THAT(refusal(lines.bytes(), bank), HasSubstr(failsAt));
        EXPECT_EQ(bankDifference(bank, before), "");
    }
}

// Only the encoding decides. Text that is no single kana, half-width letters and plain ASCII load
// unchanged, while a broken or unassigned byte sequence refuses the file.
TEST(ProjectFile, KanaLinesLoadAsTheyStandUnlessTheyAreNotShiftJis)
{
    const std::pair<const char*, std::optional<const char*>> cases[] = {
        // bytes in the file        loaded as
        {"\x83\x94", "ヴ"},  // not in the KanaTable
        {"\xCC\xDA\xB0\xBD\xDE", "ﾌﾚｰｽﾞ"},
        {"abc", "abc"},
        {"\x82\xAB\x82\xE1\x82\xA0", "きゃあ"},
        {"\x82", std::nullopt},  // a lead byte without its trail byte
        {"\x82\x20", std::nullopt},
        {"\x80", std::nullopt},
        {"\xFD", std::nullopt},
    };
    for (const auto& [bytes, loaded] : cases) {
        SCOPED_TRACE(loaded.value_or("refused"));
        ProjectLines lines;
        lines.at(4, Field::Kana, 9) = bytes;
        PhraseBank bank;
        if (loaded) {
            readProjectFile(lines.bytes(), bank);
            EXPECT_EQ(record(bank, 4, 9).Kana, *loaded);
        } else {
            EXPECT_THROW(readProjectFile(lines.bytes(), bank), ProjectFileError);
        }
    }
}

TEST(ProjectFile, AKanaThatCodePage932LacksCannotBeWritten)
{
    // A Korean syllable and an emoji have no code in this code page, and the last text is a UTF-8
    // sequence without its third byte. Writing must throw instead of putting a substitute into the
    // file.
    for (const char* kana : {"한", "😀", "\xE3\x81"}) {
        PhraseBank bank;
        record(bank, 5, 0).Kana = kana;
        EXPECT_THROW(writeProjectFile(bank), EncodingError) << kana;
    }
}

}  // namespace
}  // namespace pomelux::test
