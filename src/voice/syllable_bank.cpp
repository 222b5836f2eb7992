#include "voice/syllable_bank.h"

#include "score/kana_table.h"
#include "voice/full_context_label.h"
#include "voice/kana_phonemes.h"
#include "voice/model_singer.h"
#include "voice/sung_syllable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

namespace pomelux {

namespace {

// The flat pitch of the recordings: low in the voice's own range and below C3, the lowest note
// the module is played at, so that the grains are long and the voice shifts up, where
// overlap-add is at its best.
constexpr double kFlatPitch = 125.0;
// One engine per thread, each with its own copy of the model; two cores are what the program
// can count on.
constexpr unsigned kMaxThreads = 2;

struct Work {
    std::vector<KanaKey> keys;  // one per code
    std::vector<SungSyllable> syllables;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> sampleRate{0};
};

std::vector<KanaKey> keysByCode()
{
    std::vector<KanaKey> keys;
    for (const KanaKey& key : KanaTable) {
        if (std::none_of(keys.begin(), keys.end(), [&key](const KanaKey& k) { return k.code == key.code; }))
            keys.push_back(key);
    }
    return keys;
}

std::size_t flatPeriod(std::size_t sampleRate) { return static_cast<std::size_t>(std::lround(double(sampleRate) / kFlatPitch)); }

void singSyllables(const std::filesystem::path& model, Work& work)
{
    const auto singer = ModelSinger::load(model);
    if (!singer)
        return;
    work.sampleRate = singer->sampleRate();
    const std::size_t period = flatPeriod(singer->sampleRate());
    for (std::size_t k = work.next++; k < work.keys.size(); k = work.next++) {
        const auto phonemes = kanaPhonemes(work.keys[k].kana);
        if (!phonemes)
            continue;
        if (const auto singing = singer->sing(syllableLabels(*phonemes), double(singer->sampleRate()) / double(period)))
            work.syllables[k] = sungSyllable(*singing, period, longestConsonant(phonemes->consonant));
    }
}

}  // namespace

std::shared_ptr<const SyllableBank> renderSyllableBank(const std::filesystem::path& model)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(model, error))
        return nullptr;
    Work work;
    work.keys = keysByCode();
    work.syllables.resize(work.keys.size());
    std::vector<std::jthread> threads;
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1U, kMaxThreads);
    for (unsigned k = 1; k < count; ++k)
        threads.emplace_back([&model, &work] { singSyllables(model, work); });
    singSyllables(model, work);
    threads.clear();
    if (work.sampleRate == 0)
        return nullptr;

    std::array<std::int16_t, 128> indexOfCode;
    indexOfCode.fill(-1);
    for (std::size_t k = 0; k < work.keys.size(); ++k) {
        if (!work.syllables[k].marks.empty())
            indexOfCode[work.keys[k].code] = static_cast<std::int16_t>(k);
    }
    const std::size_t sampleRate = work.sampleRate;
    return std::make_shared<SungSyllableBank>(double(sampleRate), double(flatPeriod(sampleRate)), std::move(work.syllables), indexOfCode);
}

}  // namespace pomelux
