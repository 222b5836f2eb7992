/*
 * Checks how the loader of the sung syllables uses its cache file: a good file is read, while one
 * that is damaged or of another render version is replaced by a fresh rendering. Each loader is
 * given the model and the cache's path, and wait() returns the bank once it is ready. Banks are
 * compared through their serialised bytes, and the file is read back with a key worked out here,
 * to see what was really left on disk. The tests need a voice model and are skipped without one.
 */
#include "devices/voice_bank_loader.h"
#include "voice/sung_syllable.h"
#include "voice/syllable_bank_cache.h"
#include "voice/voice_model.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pomelux::test {
namespace {

namespace fs = std::filesystem;

class VoiceBankLoaderCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = findVoiceModel();
        if (!model)
            GTEST_SKIP() << "no voice model (scripts/fetch-voice.sh fetches it)";
        const char* cacheHome = std::getenv("XDG_CACHE_HOME");
        ASSERT_TRUE(cacheHome && *cacheHome) << "the test main keeps the tests out of ~/.cache";
        // A folder named after the running test, emptied first, so that neither another test nor
        // an interrupted run leaves a cache to be found.
        folder = fs::path(cacheHome) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        file = folder / "bank.bin";
    }
    // Runs after a skip as well, when `folder` is still an empty path and there is nothing to
    // remove.
    void TearDown() override { fs::remove_all(folder); }

    static std::vector<std::byte> bytesOf(const std::shared_ptr<const SyllableBank>& bank)
    {
        // Both banks of a comparison get the same key, so their bytes can differ only where the
        // banks do. A bank of another kind makes the cast throw and the test fail.
        return bankCacheBytes(dynamic_cast<const SungSyllableBank&>(*bank), "");
    }

    std::optional<fs::path> model;
    fs::path folder;
    fs::path file;
};

TEST_F(VoiceBankLoaderCache, ALaterLoaderReadsTheBankTheFirstOneRenderedAndCached)
{
    // The loader is a temporary, gone after this statement, while the bank lives on in its shared
    // pointer. The second loader can meet the first one's work only through the file.
    const auto rendered = VoiceBankLoader(model, file).wait();
    ASSERT_TRUE(rendered);
    ASSERT_TRUE(fs::exists(file));
    const auto modified = fs::last_write_time(file);
    const auto cached = VoiceBankLoader(model, file).wait();
    ASSERT_TRUE(cached);
    EXPECT_EQ(bytesOf(cached), bytesOf(rendered));
    EXPECT_EQ(fs::last_write_time(file), modified) << "a good cache is read, not rewritten";
}

TEST_F(VoiceBankLoaderCache, ADamagedCacheIsRenderedAgainAndRewritten)
{
    const auto rendered = VoiceBankLoader(model, file).wait();
    ASSERT_TRUE(rendered);
    const auto size = fs::file_size(file);
    {
        // Opened for reading too, because writing alone would cut the file to nothing. The two
        // bytes are overwritten in the middle and the size stays the same.
        std::fstream damaged(file, std::ios::in | std::ios::out | std::ios::binary);
        damaged.seekp(static_cast<std::streamoff>(size / 2));
        damaged.put('\x5a').put('\xa5');
    }
    const auto again = VoiceBankLoader(model, file).wait();
    ASSERT_TRUE(again);
    EXPECT_EQ(bytesOf(again), bytesOf(rendered));
    const auto key = bankCacheKey(*model, POMELUX_VERSION);
    ASSERT_TRUE(key);
    EXPECT_TRUE(readBankCache(file, *key)) << "rewritten whole";
}

TEST_F(VoiceBankLoaderCache, ACacheOfAnotherRenderVersionIsRenderedAgainAndRewritten)
{
    // Whole and of this model and program, but laid out by the code before: read as this
    // code's bank, its positions would mean something else.
    std::vector<SungSyllable> old(1);
    // A bank of a single syllable, so that the count of more than 100 below tells a fresh
    // rendering from this one.
    old[0].samples.assign(64, 0.25F);
    old[0].marks = {{8, true}, {40, true}};
    old[0].loopLast = 1;
    std::array<std::int16_t, 128> indexOfCode;
    indexOfCode.fill(-1);
    indexOfCode[0] = 0;
    const SungSyllableBank oldBank(48000, 32, std::move(old), indexOfCode);
    // Differs from the current key in the render version alone, so nothing else can be the reason
    // for turning the file down.
    const auto oldKey = bankCacheKey(*model, POMELUX_VERSION, kBankRenderVersion - 1);
    ASSERT_TRUE(oldKey);
    ASSERT_TRUE(writeBankCache(file, *oldKey, oldBank));

    const auto loaded = VoiceBankLoader(model, file).wait();
    ASSERT_TRUE(loaded);
    EXPECT_GT(dynamic_cast<const SungSyllableBank&>(*loaded).syllables().size(), 100u) << "rendered, not the old cache";
    // The old key no longer opens the file: the new bank took the old one's place.
    EXPECT_FALSE(readBankCache(file, *oldKey));
    EXPECT_TRUE(readBankCache(file, *bankCacheKey(*model, POMELUX_VERSION))) << "rewritten for this version";
}

TEST_F(VoiceBankLoaderCache, ACacheFolderThatCannotBeWrittenLeavesTheVoiceWorking)
{
    fs::create_directories(folder);
    std::ofstream(folder / "a-file") << "not a folder";
    // The cache's parent is an ordinary file, so no folder can be made there, whatever rights the
    // tests run with.
    const VoiceBankLoader loader(model, folder / "a-file" / "bank.bin");
    EXPECT_TRUE(loader.wait());
    EXPECT_EQ(loader.state(), VoiceBankLoader::State::Ready);
}

}  // namespace
}  // namespace pomelux::test
