#pragma once

#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

#include <gtest/gtest.h>

#include <memory>

namespace pomelux::test {

/// A suite that sings from the bank of the real voice model (scripts/fetch-voice.sh), rendered
/// once for the suite.
class VoiceBankTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto model = findVoiceModel();
        ASSERT_TRUE(model.has_value()) << "no voice model: run scripts/fetch-voice.sh";
        s_bank = renderSyllableBank(*model);
    }
    static void TearDownTestSuite() { s_bank.reset(); }

    void SetUp() override { ASSERT_NE(s_bank, nullptr); }

    static inline std::shared_ptr<const SyllableBank> s_bank;
};

}  // namespace pomelux::test
