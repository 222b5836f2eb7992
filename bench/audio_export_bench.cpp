// The export of a full bank as a sound file: ten phrases of ten syllables, the first five sung
// four times (their repeat bars at the top), at the start speed; about 150 s of sound. Each
// format is exported through the same function the window's export runs on its worker, from
// the recorded timeline to the file renamed into place, with the voice ready (it is waited for
// first, and its time given apart).
//
//   audio_export_bench [runs] [folder]    runs of each format (default 5), files in the folder
//                                         (default: a temporary one, removed at the end)

#include "audio_export/performance_recording.h"
#include "devices/audio_file_export.h"
#include "devices/voice_bank_loader.h"
#include "files/disk_file_store.h"
#include "score/score.h"
#include "support/fake_continuous_controls.h"
#include "support/fake_slot_controls.h"
#include "support/fake_voice_source.h"
#include "support/song_bank.h"
#include "voice/syllable_bank_cache.h"
#include "voice/voice_model.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pomelux;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct FormatRun {
    AudioFormat format;
    const char* name;
};

// format                  file
constexpr FormatRun kFormats[] = {
    {AudioFormat::Wav, "song.wav"},
    {AudioFormat::Flac, "song.flac"},
    {AudioFormat::OggVorbis, "song.ogg"},
};

double loadAverage()
{
    double load = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool ownFolder = argc <= 2;
    const std::filesystem::path folder =
        ownFolder ? std::filesystem::temp_directory_path() / ("audio_export_bench." + std::to_string(::getpid())) : argv[2];
    std::filesystem::create_directories(folder);

    const PhraseBank bank = test::songBank();
    test::FakeContinuousControls continuous;
    continuous.repeatBars.fill(3);
    const test::FakeSlotControls slots;
    const test::FakeVoiceSource voice;
    const Score score;
    auto start = std::chrono::steady_clock::now();
    const MessageTimeline timeline = *recordSong({bank, score, slots, continuous, voice});
    std::printf("recorded %zu messages, %.1f s of performance, in %.2f ms\n", timeline.messages.size(),
                timeline.endMs / 1000, secondsSince(start) * 1000);

    start = std::chrono::steady_clock::now();
    auto loader = std::make_shared<VoiceBankLoader>(findVoiceModel(), userBankCacheFile());
    const bool voiced = loader->wait() != nullptr;
    std::printf("voice %s in %.0f ms; SoundFont %s; load %.1f\n", voiced ? "ready" : "missing (Voice Oohs)",
                secondsSince(start) * 1000, BuiltinModule::kSoundFont, loadAverage());

    DiskFileStore store;
    const ExportModule module{loader};
    for (const FormatRun& run : kFormats) {
        std::vector<double> times;
        const std::string path = folder / run.name;
        for (int k = 0; k < runs; ++k) {
            start = std::chrono::steady_clock::now();
            writeAudioFile({timeline, path, run.format}, module, store, [](double) { return true; });
            times.push_back(secondsSince(start));
        }
        std::sort(times.begin(), times.end());
        std::printf("%-10s median %.2f s, min %.2f s, max %.2f s over %d runs; %.1f MB\n", run.name,
                    times[times.size() / 2], times.front(), times.back(), runs,
                    static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    }
    std::printf("load %.1f after\n", loadAverage());
    if (ownFolder)
        std::filesystem::remove_all(folder);
}
