/*
 * Builds phrase banks in memory, passes them to writeSmf and compares the resulting bytes as
 * hexadecimal text at fixed offsets. The offsets work because a written syllable has a constant
 * size whatever its values: 20 bytes, plus one more for the first. The expected values also fix
 * which gap precedes which note, how durations and pitches are encoded, and which values make the
 * writer throw.
 */
#include "bank/phrase_bank.h"
#include "files/smf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace pomelux {
namespace {

std::string hex(const std::vector<std::uint8_t>& bytes, std::size_t from = 0, std::size_t count = std::string::npos)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Comparing i - from with count, rather than i with from + count, keeps the default npos from
    // overflowing when from is not 0. A range running past the end gives a shorter text, so a file
    // that is too short shows up as a mismatch.
    for (std::size_t i = from; i < bytes.size() && i - from < count; ++i) {
        if (!text.empty())
            text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

struct Sung {
    std::uint8_t code;
    int pitchStep, duration, gap;
};

/// Stores `syllables` as phrase k, with the PhraseGap `phraseGap`.
void store(PhraseBank& bank, int k, std::initializer_list<Sung> syllables, int phraseGap = 0)
{
    PhraseEntry& entry = bank.entry(k);
    std::size_t r = 0;
    for (const Sung& s : syllables)
        entry[r++] = {"", 0, s.code, s.pitchStep, s.duration, s.gap};
    bank.setSyllableCount(k, static_cast<int>(syllables.size()));
    entry[PhraseBank::kPhraseGapRecord].Gap = phraseGap;
}

// 14 bytes of header chunk, 19 of tempo track and 8 of the second track's type and length come
// before its first event.
constexpr std::size_t kTrack2Events = 41;

TEST(SmfWriter, TheWorkedExampleByteForByte)
{
    PhraseBank bank;
    store(bank, 1, {{0x00, 24, 96, 10}, {0x01, 22, 200, 0}}, 20);
    store(bank, 2, {{0x05, 36, 384, 5}});
    const std::vector<std::uint8_t> file = writeSmf(bank);
    ASSERT_EQ(file.size(), 106u);
    // The first syllable is 21 bytes long because its opening delta of 0 is written as 80 00;
    // later ones open with a single 00. The delta before each note-on is the preceding gap: 0A is
    // the first syllable's 10, and 14 is phrase 1's gap of 20. The length 41 is 65, which is 106 -
    // 41.
    const std::pair<std::size_t, const char*> rows[] = {
        // offset  bytes
        {0, "4D 54 68 64 00 00 00 06 00 01 00 02 00 60"},
        {14, "4D 54 72 6B 00 00 00 0B 00 FF 51 03 07 A1 20 00 FF 2F 00"},
        {33, "4D 54 72 6B 00 00 00 41"},
        {41, "80 00 F0 08 43 79 09 11 0A 00 00 F7 00 90 48 7F 80 60 80 48 00"},
        {62, "00 F0 08 43 79 09 11 0A 00 01 F7 0A 90 4A 7F 81 48 80 4A 00"},
        {82, "00 F0 08 43 79 09 11 0A 00 05 F7 14 90 3C 7F 83 00 80 3C 00"},
        {102, "00 FF 2F 00"},
    };
    // Each byte is two digits and a space except the last, so adding 1 to the text's length and
    // dividing by 3 gives the byte count.
    for (auto [offset, bytes] : rows)
        EXPECT_EQ(hex(file, offset, (std::string_view(bytes).size() + 1) / 3), bytes) << "offset " << offset;
}

// The silence before a phrase is the PhraseGap of the phrase numbered before it, even an empty one.
TEST(SmfWriter, OnlyPhraseThreeHoldingSyllables)
{
    PhraseBank bank;
    bank.entry(1)[PhraseBank::kPhraseGapRecord].Gap = 50;
    bank.entry(2)[PhraseBank::kPhraseGapRecord].Gap = 33;
    store(bank, 3, {{0x7F, 0, 1, 96}, {0x15, 60, 2, 0}}, 90);
    const std::vector<std::uint8_t> file = writeSmf(bank);
    EXPECT_EQ(hex(file, 33, 8), "4D 54 72 6B 00 00 00 2D");
    // 21 is 33, the gap of phrase 2; neither phrase 1's 50 nor phrase 3's own 90 appears.
    EXPECT_EQ(hex(file, kTrack2Events),
              "80 00 F0 08 43 79 09 11 0A 00 7F F7 21 90 60 7F 80 01 80 60 00 "
              "00 F0 08 43 79 09 11 0A 00 15 F7 60 90 24 7F 80 02 80 24 00 "
              "00 FF 2F 00");
}

TEST(SmfWriter, AFullBankOfOneHundredSyllables)
{
    PhraseBank bank;
    for (int k = 1; k <= 10; ++k)
        for (int i = 0; i < 10; ++i)
            bank.entry(k)[static_cast<std::size_t>(i)] = {"", 0, static_cast<std::uint8_t>(10 * (k - 1) + i), i, 384, 96};
    for (int k = 1; k <= 10; ++k)
        bank.setSyllableCount(k, 10);
    ASSERT_EQ(syllableTotal(bank), 100);
    const std::vector<std::uint8_t> file = writeSmf(bank);
    EXPECT_EQ(file.size(), 2046u);
    EXPECT_EQ(hex(file, 33, 8), "4D 54 72 6B 00 00 07 D5");
    EXPECT_EQ(hex(file, 2042), "00 FF 2F 00");
    // 98 syllables of 20 bytes follow the first one of 21, so the last starts at 41 + 21 + 1960 =
    // 2022. Its code is 99 or 63, and its note is 96 - 9 = 87 or 57.
    EXPECT_EQ(hex(file, kTrack2Events + 21 + 20 * 98, 20), "00 F0 08 43 79 09 11 0A 00 63 F7 60 90 57 7F 83 00 80 57 00")
        << "the last syllable";
}

TEST(SmfWriter, TheFileIs41Plus20UPlus5BytesAndWithoutSyllablesStillAValidFile)
{
    const std::vector<std::uint8_t> empty = writeSmf(PhraseBank{});
    EXPECT_EQ(hex(empty, 33), "4D 54 72 6B 00 00 00 04 00 FF 2F 00") << "no lead-in without a first event";
    for (int total : {1, 7, 55}) {
        PhraseBank bank;
        // Fills phrases in order, ten at most in each: 55 gives five full phrases, one of 5 and
        // four empty ones.
        for (int k = 1; k <= 10; ++k)
            bank.setSyllableCount(k, std::clamp(total - 10 * (k - 1), 0, 10));
        // The 5 is the first delta's extra byte plus the four bytes of end of track. An empty bank
        // has no such delta and comes to 45 bytes.
        EXPECT_EQ(writeSmf(bank).size(), static_cast<std::size_t>(41 + 20 * total + 5)) << total;
    }
}

TEST(SmfWriter, ADurationAlwaysTakesTwoBytes)
{
    // Durations below 128 are padded with a leading 80 where one byte would do, which keeps the
    // syllable size constant. 383 is 2 * 128 + 127, hence 82 7F.
    const std::pair<int, const char*> cases[] = {
        // duration  d1 d2
        {0, "80 00"},   {127, "80 7F"}, {128, "81 00"}, {255, "81 7F"},
        {256, "82 00"}, {383, "82 7F"}, {384, "83 00"},
    };
    for (auto [duration, bytes] : cases) {
        PhraseBank bank;
        store(bank, 1, {{0x00, 24, duration, 0}});
        // Within the first syllable, 2 bytes of delta, 10 of system exclusive, 1 of gap and 3 of
        // note-on come before the duration.
        EXPECT_EQ(hex(writeSmf(bank), kTrack2Events + 16, 2), bytes) << duration;
    }
}

TEST(SmfWriter, PitchStepsGiveNotesFromNinetySixDownToThirtySix)
{
    const std::pair<int, const char*> cases[] = {{0, "60"}, {24, "48"}, {60, "24"}};
    for (auto [pitchStep, note] : cases) {
        PhraseBank bank;
        store(bank, 1, {{0x00, pitchStep, 96, 0}});
        const std::vector<std::uint8_t> file = writeSmf(bank);
        // The note is 96 - PitchStep, so 24 gives 72 or 48. Both the note-on and the note-off are
        // checked, since a differing pair would leave the note sounding.
        EXPECT_EQ(hex(file, kTrack2Events + 14, 1), note) << "note on, PitchStep " << pitchStep;
        EXPECT_EQ(hex(file, kTrack2Events + 19, 1), note) << "note off, PitchStep " << pitchStep;
    }
}

// A loaded file can put none of these into the bank; the writer refuses them rather than write a
// data byte of 80..FF, which a receiver would read as a status byte.
TEST(SmfWriter, RefusesValuesThatNoControlCanHold)
{
    // The second syllable is there so that the first one's gap gets written. A gap takes a single
    // delta byte, which ends at 127.
    const struct {
        const char* what;
        Sung first, second;
    } cases[] = {
        // what                       first syllable          second syllable
        {"PhonemeCode 80", {0x80, 24, 96, 0}, {0x00, 24, 96, 0}},
        {"PitchStep 61", {0x00, 61, 96, 0}, {0x00, 24, 96, 0}},
        {"PitchStep -1", {0x00, -1, 96, 0}, {0x00, 24, 96, 0}},
        {"Duration 385", {0x00, 24, 385, 0}, {0x00, 24, 96, 0}},
        {"Duration -1", {0x00, 24, -1, 0}, {0x00, 24, 96, 0}},
        {"Gap 128 before a note", {0x00, 24, 96, 128}, {0x00, 24, 96, 0}},
    };
    for (const auto& c : cases) {
        PhraseBank bank;
        store(bank, 1, {c.first, c.second});
        EXPECT_THROW(writeSmf(bank), std::logic_error) << c.what;
    }
    // Only gaps that come before a written note are checked, so 500 is accepted where no note
    // follows it.
    PhraseBank unwritten;
    store(unwritten, 1, {{0x00, 24, 96, 0}, {0x00, 24, 96, 500}});
    store(unwritten, 10, {{0x00, 24, 96, 0}}, 500);
    EXPECT_NO_THROW(writeSmf(unwritten)) << "a phrase's last gap and phrase 10's PhraseGap are never written";
}

}  // namespace
}  // namespace pomelux
