// The built-in module's cost: rendering the singing voice's bank at start, the bank's memory,
// and the render of one 256-frame buffer at 48 kHz (the audio callback's work, called directly:
// the buffers zeroed and filled through the AudioFeed, as the JACK client's process cycle does)
// while the voice sings over four General MIDI notes on channel 2, then again with the voice in
// the reverb and chorus and the EQ type rock. Every allocation and free made
// inside the callback is counted by the tests' heap hook (support/allocation_counter.h), the
// OpenMP runtime's apart from the rest. Beside it, a fixed
// computation of about the same length timed the same way shows how much the machine alone
// disturbs a measurement.
//
//   module_bench [buffers]          the render cost (default 20000 buffers, 107 s of sound)
//   module_bench kasara OUT.wav PITCH.txt
//                                   か さ ら at C4, D4, E4 and あ held at C4 for 3 s, rendered
//                                   into a WAV file, and its pitch every 10 ms (YIN) as "seconds hertz" lines
//                                   (scripts/record-kasara.sh makes the docs' recording of them)
//   module_bench start              the time from the voice's loader made to the voice ready:
//                                   once rendering into an empty cache, then read from it

#include "devices/audio_output.h"
#include "devices/builtin_module.h"
#include "devices/module_synth.h"
#include "devices/voice_bank_loader.h"
#include "midi/lyric_message.h"
#include "support/allocation_counter.h"
#include "support/offline_module.h"
#include "support/pitch_estimate.h"
#include "voice/syllable_bank.h"
#include "voice/voice_model.h"
#include "wav_file.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>
#include <unistd.h>

namespace pomelux::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRate = 48000;
constexpr std::size_t kFrames = 256;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size())))];
}

void report(const char* what, const std::vector<double>& ms)
{
    std::printf("%-34s p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", what, percentile(ms, 0.5), percentile(ms, 0.99),
                *std::max_element(ms.begin(), ms.end()));
}

std::vector<std::uint8_t> lyric(std::uint8_t code)
{
    const auto message = LyricMessage(code);
    return {message.begin(), message.end()};
}

std::vector<std::uint8_t> shortMessage(int status, int data1, int data2 = 0)
{
    return {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1), static_cast<std::uint8_t>(data2)};
}

/// The synth on a clock of the bench's own: buffer k ends at (k + 1) × 256 frames.
struct Offline {
    ModuleSynth synth{kRate, BuiltinModule::kSoundFont, test::kTestVoiceSendPlugin};
    AudioFeed feed;
    std::size_t buffers = 0;
    Clock::time_point origin{};

    Offline() { feed.play(synth); }

    Clock::time_point now() const
    {
        return origin + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(double(buffers * kFrames) / kRate));
    }
    void send(const std::vector<std::uint8_t>& bytes) { synth.post(bytes, now()); }
    void render(float* left, float* right)
    {
        std::fill_n(left, kFrames, 0.0F);
        std::fill_n(right, kFrames, 0.0F);
        ++buffers;
        feed.render(left, right, kFrames, now());
    }
};

std::shared_ptr<const SyllableBank> renderBank()
{
    const auto model = findVoiceModel();
    if (!model) {
        std::printf("no voice model: the voice is left out (scripts/fetch-voice.sh fetches it)\n");
        return nullptr;
    }
    const auto start = Clock::now();
    auto bank = renderSyllableBank(*model);
    std::printf("bank render at start: %.0f ms; bank memory: %.2f MB\n", msSince(start),
                bank ? double(bank->memoryBytes()) / 1e6 : 0.0);
    return bank;
}

// A fixed computation of about `ms`, timed as a render is.
std::vector<double> machineAlone(std::size_t runs, double ms)
{
    volatile double sink = 0;
    auto work = [&](std::size_t n) {
        double x = 0;
        for (std::size_t k = 0; k < n; ++k)
            x += std::sin(double(k) * 1e-3);
        sink = sink + x;
    };
    std::size_t n = 1000;
    for (auto start = Clock::now(); work(n), msSince(start) < ms; start = Clock::now())
        n = n * 3 / 2;
    std::vector<double> times;
    for (std::size_t k = 0; k < runs; ++k) {
        const auto start = Clock::now();
        work(n);
        times.push_back(msSince(start));
    }
    return times;
}

int renderCost(std::size_t buffers)
{
    // The hook must see FluidSynth's and the voice's allocations for its zero below to mean anything.
    std::unique_ptr<Offline> made;
    const auto making = Clock::now();
    const test::Allocations madeWith = test::allocationsOf([&] { made = std::make_unique<Offline>(); });
    const double madeMs = msSince(making);
    std::error_code noLink;
    const auto soundFont = std::filesystem::canonical(BuiltinModule::kSoundFont, noLink);
    std::printf("synth made, SoundFont %s loaded (at each connect) in %.0f ms, with %zu allocations on this thread "
                "(the hook at work)\n",
                soundFont.c_str(), madeMs, madeWith.other.allocated + madeWith.openMp.allocated);
    Offline& module = *made;
    if (auto bank = renderBank())
        module.synth.giveVoice(std::move(bank));
    std::vector<float> left(kFrames), right(kFrames);
    std::vector<double> times, dressedTimes;
    times.reserve(buffers);
    dressedTimes.reserve(buffers);
    test::Allocations inside;
    const int chord[] = {60, 64, 67, 72};
    for (std::size_t k = 0; k < 2 * buffers; ++k) {
        // The second half with the voice in the reverb and chorus and the EQ type rock: their cost.
        if (k == buffers)
            for (const auto& message : {shortMessage(0xB0, 91, 64), shortMessage(0xB0, 93, 64),
                                        std::vector<std::uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x02, 0x40, 0x00, 0x03, 0xF7}})
                module.send(message);
        // A new syllable every half second, the chord struck again every two seconds.
        if (k % 94 == 0) {
            module.send(shortMessage(0x80, 60));
            module.send(lyric(static_cast<std::uint8_t>((k / 94) % 0x7B)));
            module.send(shortMessage(0x90, 60, 100));
        }
        if (k % 375 == 0)
            for (int note : chord) {
                module.send(shortMessage(0x81, note));
                module.send(shortMessage(0x91, note, 100));
            }
        inside += test::allocationsOf([&] {
            const auto start = Clock::now();
            module.render(left.data(), right.data());
            (k < buffers ? times : dressedTimes).push_back(msSince(start));
        });
    }
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    std::printf("2 × %zu buffers of %zu frames at %.0f Hz (%.1f ms each), load average %.2f\n", buffers, kFrames, kRate,
                1000.0 * kFrames / kRate, load);
    report("render, voice + 4 GM notes:", times);
    report("+ voice reverb, chorus, EQ rock:", dressedTimes);
    report("machine alone, same length:", machineAlone(buffers, percentile(times, 0.5)));
    std::printf("inside the callback: %zu allocations and %zu frees; besides, by FluidSynth's effects through OpenMP "
                "(a team each render, a known limitation): %zu and %zu\n",
                inside.other.allocated, inside.other.freed, inside.openMp.allocated, inside.openMp.freed);
    return 0;
}

// か さ ら at C4, D4, E4, each lyric 100 ms before its note and each note held 400 ms, as the
// read-aloud sends them.
void writePitch(const std::string& path, std::span<const float> samples)
{
    std::ofstream out(path);
    const auto window = static_cast<std::size_t>(0.04 * kRate), hop = static_cast<std::size_t>(0.01 * kRate);
    for (std::size_t at = 0; at + window <= samples.size(); at += hop) {
        const auto hz = test::estimatePitch(samples.subspan(at, window), kRate, 100, 600);
        out << double(at + window / 2) / kRate << ' ';
        if (hz)
            out << *hz << '\n';
        else
            out << "NaN\n";  // unvoiced or silent: a gap in the plot
    }
}

int kasara(const std::string& path, const std::string& pitchPath)
{
    auto bank = renderBank();
    if (!bank)
        return 1;
    test::OfflineModule module(std::move(bank));
    const struct {
        std::uint8_t code;
        int note;
    } syllables[] = {{0x05, 60}, {0x15, 62}, {0x6F, 64}};
    double at = 100;
    for (const auto& s : syllables) {
        module.send(lyric(s.code), at);
        module.send(shortMessage(0x90, s.note, 100), at + 100);
        module.send(shortMessage(0xB0, 0x7B), at + 500);
        at += 500;
    }
    // Then あ held at C4 for three seconds, long enough for the vibrato to set in and settle.
    module.send(lyric(0x00), at);
    module.send(shortMessage(0x90, 60, 100), at + 100);
    module.send(shortMessage(0xB0, 0x7B), at + 3100);
    at += 3100;
    const std::span<const float> mono = module.between(0, at + 300);
    if (!bench::writeWav(path, kRate, 1, mono))
        return 1;
    writePitch(pitchPath, mono);
    std::printf("wrote %s (%.2f s) and %s\n", path.c_str(), double(mono.size()) / kRate, pitchPath.c_str());
    return 0;
}

// In a cache folder of its own, never the user's.
int startTimes()
{
    const auto model = findVoiceModel();
    if (!model) {
        std::printf("no voice model (scripts/fetch-voice.sh fetches it)\n");
        return 1;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "pomelux-start-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return 1;
    const std::filesystem::path file = std::filesystem::path(folder) / "bank.bin";
    const auto readyIn = [&] {
        const auto start = Clock::now();
        VoiceBankLoader(model, file).wait();
        return msSince(start);
    };
    const double rendered = readyIn();
    std::printf("voice ready, rendered and cached: %.0f ms; cache %.2f MB\n", rendered,
                double(std::filesystem::file_size(file)) / 1e6);
    std::vector<double> cached;
    for (int k = 0; k < 20; ++k)
        cached.push_back(readyIn());
    std::ranges::sort(cached);
    std::printf("voice ready from the cache (20 starts): median %.1f ms, max %.1f ms\n", cached[cached.size() / 2],
                cached.back());
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace
}  // namespace pomelux::bench

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "kasara") == 0)
        return pomelux::bench::kasara(argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "start") == 0)
        return pomelux::bench::startTimes();
    const std::size_t buffers = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    return pomelux::bench::renderCost(std::max<std::size_t>(buffers, 100));
}
