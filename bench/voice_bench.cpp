// The singing voice's budgets on the real clock: the syllable bank's render at start (median and
// largest of a few runs, on the threads renderSyllableBank uses), the bank's memory, and the cost
// of mix() for a 256-frame buffer while the voice sings notes from C3 to C5 (p50, p99, max, with
// the same clock around an empty call beside it: what the machine alone adds).
//
//   voice_bench [runs]            the figures, the bank rendered `runs` times (5)
//   voice_bench sing FILE.wav     か さ ら sung at C4 D4 E4 into FILE.wav, to hear or plot
//
// The voice model is the one the program finds (POMELUX_VOICE_MODEL, the system's, the fetched).

#include "voice/singing_voice.h"
#include "voice/syllable_bank.h"
#include "voice/voice_model.h"
#include "wav_file.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000;
constexpr std::size_t kBuffer = 256;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * double(values.size())))];
}

std::shared_ptr<const SyllableBank> renderBank(const std::filesystem::path& model, std::size_t runs)
{
    std::vector<double> wall, cpu;
    std::shared_ptr<const SyllableBank> bank;
    for (std::size_t run = 0; run < runs; ++run) {
        bank.reset();
        const double cpuBefore = cpuSeconds();
        const auto start = Clock::now();
        bank = renderSyllableBank(model);
        wall.push_back(msSince(start));
        cpu.push_back((cpuSeconds() - cpuBefore) * 1000);
        if (!bank)
            return nullptr;
    }
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("bank render: %zu runs  median %.0f ms  max %.0f ms  (CPU median %.0f ms; target <= 1500 ms: %s)\n", runs,
                quantile(wall, 0.5), quantile(wall, 1.0), quantile(cpu, 0.5), quantile(wall, 0.5) <= 1500 ? "met" : "NOT met");
    std::printf("  load average of the last minute %.2f on %u cores\n", load[0], std::thread::hardware_concurrency());
    std::printf("bank memory: %.2f MB (target <= 20 MB: %s)\n", double(bank->memoryBytes()) / 1e6,
                bank->memoryBytes() <= 20'000'000 ? "met" : "NOT met");
    return bank;
}

void timeMix(const std::shared_ptr<const SyllableBank>& bank)
{
    SingingVoice voice(bank, kRate);
    std::vector<float> left(kBuffer), right(kBuffer);
    std::vector<double> mix, empty;
    const int notes[] = {48, 55, 60, 64, 67, 72};
    const std::uint8_t codes[] = {0x05, 0x15, 0x6F, 0x0F, 0x7F, 0x3B};
    // A note every half second, held through its loop: 40 s of singing.
    const std::size_t perNote = static_cast<std::size_t>(0.5 * kRate) / kBuffer;
    for (std::size_t buffer = 0; buffer < 80 * perNote; ++buffer) {
        if (buffer % perNote == 0) {
            const std::size_t k = buffer / perNote;
            voice.selectSyllable(codes[k % std::size(codes)]);
            voice.noteOn(notes[(k / std::size(codes)) % std::size(notes)], 100);
        }
        std::fill(left.begin(), left.end(), 0.0F);
        std::fill(right.begin(), right.end(), 0.0F);
        auto start = Clock::now();
        voice.mix(left.data(), right.data(), kBuffer);
        mix.push_back(msSince(start) * 1000);
        start = Clock::now();
        empty.push_back(msSince(start) * 1000);
    }
    std::printf("mix of %zu frames: %zu buffers  p50 %.1f us  p99 %.1f us  max %.1f us  (%.2f %% of the buffer's %.2f ms)\n",
                kBuffer, mix.size(), quantile(mix, 0.5), quantile(mix, 0.99), quantile(mix, 1.0),
                100 * quantile(mix, 0.5) / (1000 * double(kBuffer) / kRate * 1000), double(kBuffer) / kRate * 1000);
    std::printf("  the machine alone (the clock around nothing):  p50 %.1f us  p99 %.1f us  max %.1f us\n",
                quantile(empty, 0.5), quantile(empty, 0.99), quantile(empty, 1.0));
}

int sing(const std::shared_ptr<const SyllableBank>& bank, const std::string& path)
{
    SingingVoice voice(bank, kRate);
    std::vector<float> left, right;
    auto run = [&](double seconds) {
        const auto from = left.size();
        left.resize(from + static_cast<std::size_t>(seconds * kRate), 0.0F);
        right.resize(left.size(), 0.0F);
        for (std::size_t at = from; at < left.size(); at += kBuffer)
            voice.mix(left.data() + at, right.data() + at, std::min(kBuffer, left.size() - at));
    };
    run(0.2);
    for (const auto& [code, note] : {std::pair{0x05, 60}, {0x15, 62}, {0x6F, 64}}) {
        voice.selectSyllable(static_cast<std::uint8_t>(code));
        voice.noteOn(note, 100);
        run(0.55);
        voice.noteOff(note);
        run(0.1);
    }
    run(0.3);
    std::vector<float> frames;
    for (std::size_t k = 0; k < left.size(); ++k)
        frames.insert(frames.end(), {left[k], right[k]});
    if (!bench::writeWav(path, kRate, 2, frames))
        return 1;
    std::printf("wrote %s: か さ ら at C4 D4 E4, %.2f s at %.0f Hz\n", path.c_str(), double(left.size()) / kRate, kRate);
    return 0;
}

}  // namespace
}  // namespace pomelux::bench

int main(int argc, char** argv)
{
    using namespace pomelux::bench;
    const auto model = pomelux::findVoiceModel();
    if (!model) {
        std::fprintf(stderr, "no voice model: run scripts/fetch-voice.sh\n");
        return 1;
    }
    const bool singing = argc == 3 && std::string(argv[1]) == "sing";
    const std::size_t runs = singing ? 1 : argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 5;
    if (runs == 0 || argc > 3 || (argc == 3 && !singing)) {
        std::fprintf(stderr, "usage: %s [runs] | %s sing FILE.wav\n", argv[0], argv[0]);
        return 2;
    }
    const auto bank = singing ? pomelux::renderSyllableBank(*model) : renderBank(*model, runs);
    if (!bank) {
        std::fprintf(stderr, "the voice model at %s could not be read\n", model->c_str());
        return 1;
    }
    if (singing)
        return sing(bank, argv[2]);
    timeMix(bank);
    return 0;
}
