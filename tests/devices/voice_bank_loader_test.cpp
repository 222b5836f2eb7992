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
        folder = fs::path(cacheHome) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        file = folder / "bank.bin";
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::vector<std::byte> bytesOf(const std::shared_ptr<const SyllableBank>& bank)
    {
        return bankCacheBytes(dynamic_cast<const SungSyllableBank&>(*bank), "");
    }

    std::optional<fs::path> model;
    fs::path folder;
    fs::path file;
};

TEST_F(VoiceBankLoaderCache, ALaterLoaderReadsTheBankTheFirstOneRenderedAndCached)
{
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

TEST_F(VoiceBankLoaderCache, ACacheFolderThatCannotBeWrittenLeavesTheVoiceWorking)
{
    fs::create_directories(folder);
    std::ofstream(folder / "a-file") << "not a folder";
    const VoiceBankLoader loader(model, folder / "a-file" / "bank.bin");
    EXPECT_TRUE(loader.wait());
    EXPECT_EQ(loader.state(), VoiceBankLoader::State::Ready);
}

}  // namespace
}  // namespace pomelux::test
