/*
 * Checks that a bank of syllables survives being written to a cache file and read back, and that a
 * cache which is damaged, made for another key or inconsistent in itself yields no bank. A small
 * hand-made bank is turned into bytes, which are spoiled in one way at a time and then offered to
 * the reader, directly or through a file. The fixture gives each test a folder of its own and
 * removes it afterwards. The last test covers the key, which must change whenever the model file
 * or the program does.
 */
#include "voice/syllable_bank_cache.h"
#include "voice/sung_syllable.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace pomelux::test {
namespace {

namespace fs = std::filesystem;

// A literal, so the bank tests need no model file on disk.
constexpr std::string_view kKey = "/voices/singer.htsvoice\n123\n456\n5.4";

// Every field keeps the order the reader insists on: start, paceFrom and vowelStart ascend within
// the 40 samples, onsetMark does not pass loopFirst, and loopLast is a valid index into marks. A
// change to these numbers must keep that order, or the undamaged bank is rejected too.
std::shared_ptr<const SungSyllableBank> smallBank()
{
    std::vector<SungSyllable> syllables(2);
    for (std::size_t k = 0; k < syllables.size(); ++k) {
        SungSyllable& syllable = syllables[k];
        for (int n = 0; n < 40; ++n)
            syllable.samples.push_back(float(n) * 0.01f + float(k));
        // Several fields shift with k so that the syllables differ and a mix-up between them
        // shows: the second has start 4, paceFrom 7, vowelStart 10 and pace 2.5.
        syllable.start = 3 + k;
        syllable.marks = {{5, false}, {12, true}, {20, true}, {28, true}};
        syllable.loopFirst = 1;
        syllable.loopLast = 3;
        syllable.vowelStart = 9 + k;
        syllable.paceFrom = 6 + k;
        syllable.consonantPace = 1.5 + double(k);
        syllable.grainAutocorrelation = {1.0f, 0.5f, -0.25f};
        syllable.onsetMark = 1;
        syllable.onsetAutocorrelation = {2.0f, -0.5f, 0.25f};
    }
    std::array<std::int16_t, 128> indexOfCode;
    // -1 marks a code without a syllable. The array starts uninitialised, so it has to be filled
    // before the two codes are set.
    indexOfCode.fill(-1);
    indexOfCode[0x00] = 0;
    indexOfCode[0x05] = 1;
    return std::make_shared<SungSyllableBank>(48000.0, 384, std::move(syllables), indexOfCode);
}

class BankCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Under the test process's own XDG_CACHE_HOME, which the test main points away from ~/.cache.
        const char* cacheHome = std::getenv("XDG_CACHE_HOME");
        // With an empty value the folder below would be relative to the working directory, and
        // remove_all would delete there.
        ASSERT_TRUE(cacheHome && *cacheHome);
        folder = fs::path(cacheHome) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an interrupted run may have left. The folder is not created again here, so
        // writing a cache has to create it.
        fs::remove_all(folder);
        file = folder / "bank.bin";
    }
    void TearDown() override { fs::remove_all(folder); }

    void writeBytes(const std::vector<std::byte>& bytes) const
    {
        fs::create_directories(folder);
        // Opening truncates the file, so each damaged version replaces the one before, and the
        // temporary stream is closed before anything reads it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    fs::path folder;
    fs::path file;
};

TEST_F(BankCache, ARoundTripGivesTheSameBankBytes)
{
    const auto bank = smallBank();
    ASSERT_TRUE(writeBankCache(file, kKey, *bank));
    const auto read = readBankCache(file, kKey);
    ASSERT_TRUE(read);
    // Comparing bytes covers all that the format stores, but a field the format left out would be
    // missing on both sides; the single fields are therefore checked as well.
    EXPECT_EQ(bankCacheBytes(*read, kKey), bankCacheBytes(*bank, kKey));
    ASSERT_TRUE(read->syllable(0x05));
    EXPECT_EQ(read->syllable(0x05)->samples, bank->syllable(0x05)->samples);
    EXPECT_EQ(read->syllable(0x05)->vowelStart, 10u);
    EXPECT_EQ(read->syllable(0x05)->paceFrom, 7u);
    EXPECT_EQ(read->syllable(0x05)->onsetAutocorrelation, bank->syllable(0x05)->onsetAutocorrelation);
    EXPECT_EQ(read->syllable(0x05)->consonantPace, 2.5);
    // Code 0x01 is mapped to -1 in the bank, and that must come back as no syllable.
    EXPECT_FALSE(read->syllable(0x01));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file is left beside it";
}

TEST_F(BankCache, DamagedOrForeignCachesAreNeverTrusted)
{
    const std::vector<std::byte> whole = bankCacheBytes(*smallBank(), kKey);
    // Past the magic, the key's length and the key, the payload's size and checksum.
    const std::size_t payloadStart = 8 + 8 + kKey.size() + 8 + 8;
    using Damage = std::function<void(std::vector<std::byte>&)>;
    // The key is 35 bytes long, so the payload starts at byte 67 and the changed payload byte is
    // number 107. Cutting to 12 bytes ends inside the key's length. The case of another model
    // leaves the bytes whole and changes only the key asked for.
    const struct {
        const char* what;
        Damage damage;
        std::string_view key = kKey;
    } cases[] = {
        {"bad magic", [](auto& bytes) { bytes[0] = std::byte{'X'}; }},
        {"truncated", [](auto& bytes) { bytes.resize(bytes.size() - 5); }},
        {"truncated in the header", [](auto& bytes) { bytes.resize(12); }},
        {"longer than its payload", [](auto& bytes) { bytes.push_back(std::byte{0}); }},
        {"a payload byte changed", [&](auto& bytes) { bytes[payloadStart + 40] ^= std::byte{0x10}; }},
        {"the last byte changed", [](auto& bytes) { bytes.back() ^= std::byte{0x01}; }},
        {"another model or program", [](auto&) {}, "/voices/other.htsvoice\n123\n456\n5.4"},
        {"empty", [](auto& bytes) { bytes.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that damages do not add up.
        std::vector<std::byte> bytes = whole;
        c.damage(bytes);
        EXPECT_FALSE(bankFromCacheBytes(bytes, c.key));
        writeBytes(bytes);
        EXPECT_FALSE(readBankCache(file, c.key));
    }
    // Without this check a reader that refused everything would pass all the cases above.
    EXPECT_TRUE(bankFromCacheBytes(whole, kKey)) << "the undamaged bytes are read";
}

TEST_F(BankCache, AWholePayloadThatIndexesOutsideItselfIsRejected)
{
    using Spoil = std::function<void(SungSyllable&)>;
    // In the second syllable, loopLast becomes 4 with marks 0 to 3, and vowelStart 41 with 40
    // samples. A pace that is not a number needs its own case because every ordered comparison
    // with it is false, so a plain test for "below 1" would let it through.
    const struct {
        const char* what;
        Spoil spoil;
    } cases[] = {
        {"loop past the marks", [](SungSyllable& s) { s.loopLast = s.marks.size(); }},
        {"vowel past the samples", [](SungSyllable& s) { s.vowelStart = s.samples.size() + 1; }},
        {"vowel before the start", [](SungSyllable& s) { s.vowelStart = s.start - 1; }},
        {"pace from past the vowel", [](SungSyllable& s) { s.paceFrom = s.vowelStart + 1; }},
        {"onset past the loop", [](SungSyllable& s) { s.onsetMark = s.loopFirst + 1; }},
        {"no onset grain", [](SungSyllable& s) { s.onsetAutocorrelation.clear(); }},
        {"consonant slowed", [](SungSyllable& s) { s.consonantPace = 0.5; }},
        {"consonant pace not a number", [](SungSyllable& s) { s.consonantPace = std::nan(""); }},
    };
    const auto bank = smallBank();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SungSyllable> syllables = bank->syllables();
        c.spoil(syllables[1]);
        // The spoiled bank is encoded afresh, so the header agrees with the payload and only a
        // check of the fields themselves can reject it.
        const SungSyllableBank bad(bank->sampleRate(), bank->period(), std::move(syllables), bank->indexOfCode());
        EXPECT_FALSE(bankFromCacheBytes(bankCacheBytes(bad, kKey), kKey));
    }
}

TEST_F(BankCache, ADamagedCacheIsReplacedWhole)
{
    // Two bytes are shorter than the magic alone.
    writeBytes({std::byte{'P'}, std::byte{'M'}});
    ASSERT_TRUE(writeBankCache(file, kKey, *smallBank()));
    EXPECT_TRUE(readBankCache(file, kKey));
}

TEST_F(BankCache, AFolderThatCannotBeWrittenIsRefusedAndLeavesNothing)
{
    fs::create_directories(folder);
    // A plain file where a folder is needed blocks the write even for a user whom permissions
    // would not stop.
    std::ofstream(folder / "not-a-folder") << "a file";
    EXPECT_FALSE(writeBankCache(folder / "not-a-folder" / "bank.bin", kKey, *smallBank()));
    EXPECT_FALSE(readBankCache(folder / "not-a-folder" / "bank.bin", kKey));
}

TEST(BankCacheKey, NamesTheModelFileAsItIsAndTheProgram)
{
    const fs::path model = fs::path(std::getenv("XDG_CACHE_HOME")) / "model-for-key.htsvoice";
    fs::create_directories(model.parent_path());
    std::ofstream(model) << "model";
    const auto key = bankCacheKey(model, "5.4");
    ASSERT_TRUE(key);
    EXPECT_NE(bankCacheKey(model, "5.5"), key);
    // Leaving the last argument out must mean the current render version.
    EXPECT_EQ(bankCacheKey(model, "5.4", kBankRenderVersion), key);
    EXPECT_NE(bankCacheKey(model, "5.4", kBankRenderVersion - 1), key) << "a bank rendered another way";
    // Appending takes the file from 5 bytes to 11, so its size changes as well as its time of
    // writing.
    std::ofstream(model, std::ios::app) << " grown";
    EXPECT_NE(bankCacheKey(model, "5.4"), key) << "a changed model file";
    fs::remove(model);
    // Without a model file there is nothing to name, so there is no key.
    EXPECT_FALSE(bankCacheKey(model, "5.4"));
}

}  // namespace
}  // namespace pomelux::test
