// A song's timeline rendered into a sound file through a module of the export's own: what the
// file holds against the same messages rendered on the module's clock, each format as libsndfile
// reads it back, and what a cancel or a failed write leaves.
#include "audio_export/performance_recording.h"
#include "devices/audio_file_export.h"
#include "devices/encoding_thread.h"
#include "devices/sound_file_encoder.h"
#include "devices/voice_bank_loader.h"
#include "files/disk_file_store.h"
#include "score/score.h"
#include "support/audio_measures.h"
#include "support/fake_continuous_controls.h"
#include "support/fake_files.h"
#include "support/fake_slot_controls.h"
#include "support/fake_voice_source.h"
#include "support/offline_module.h"
#include "support/pitch_estimate.h"
#include "support/song_bank.h"
#include "support/temporary_directory.h"
#include "voice/voice_model.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace pomelux::test {
namespace {

// The helpers turn milliseconds into frames at this rate for the file's sound and the offline
// module's alike, so the comparisons need both to be rendered at it.
constexpr double kRate = kExportRate;

struct Sound {
    // Zeroed because libsndfile expects the format field to be 0 when it opens a file for reading,
    // and fills the struct in itself.
    SF_INFO info{};
    std::vector<float> mono;  // both channels' mean
};

// Decodes the whole file into memory. A file that will not open is recorded as a failure and gives
// an empty `mono`, so a caller has to check the size before it indexes samples.
Sound readSound(const std::string& path)
{
    Sound sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    // A failed open leaves no handle to ask, so the reason comes from libsndfile's global error,
    // which a null argument selects.
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (!file)
        return sound;
    std::vector<float> frames(static_cast<std::size_t>(sound.info.frames * sound.info.channels));
    sf_readf_float(file, frames.data(), sound.info.frames);
    sf_close(file);
    // Stereo samples lie interleaved, left then right, so each step takes one frame: 0.2 and 0.4
    // become 0.3. Writing the bound as k + 1 also keeps an empty buffer from wrapping below zero.
    for (std::size_t k = 0; k + 1 < frames.size(); k += 2)
        sound.mono.push_back(0.5F * (frames[k] + frames[k + 1]));
    return sound;
}

MessageTimeline songOf(const PhraseBank& bank)
{
    FakeContinuousControls continuous;
    // The first phrase repeats once and the others not at all, so songBank(2, 3) plays 3 + 3 + 3
    // notes, the nine note-ons the first test counts.
    continuous.repeatBars = {1, 0, 0, 0, 0};
    const FakeSlotControls slots;
    const FakeVoiceSource voice;
    const Score score;
    return *recordSong({bank, score, slots, continuous, voice});
}

// The same messages sent to the tests' offline module at their times: what the live module plays.
std::vector<float> renderedOnTheModulesClock(const MessageTimeline& timeline, std::shared_ptr<const SyllableBank> bank,
                                             double untilMs)
{
    OfflineModule module(std::move(bank));
    for (const TimelineMessage& message : timeline.messages)
        module.send(message.bytes, message.ms);
    // The span is only a view, so its samples are copied into a vector that no longer depends on
    // the module, which ends with this function.
    const std::span<const float> sound = module.between(0, untilMs);
    return {sound.begin(), sound.end()};
}

struct NoteOn {
    double ms;
    int note;
};

// Collects the note-ons of MIDI channel 1 in timeline order. A velocity of 0 means note-off in
// MIDI and is left out: 90 3C 64 counts as note 60, while 90 3C 00 and 91 3C 64 (channel 2) do
// not.
std::vector<NoteOn> noteOns(const MessageTimeline& timeline)
{
    std::vector<NoteOn> notes;
    for (const TimelineMessage& message : timeline.messages)
        if (message.bytes.size() == 3 && message.bytes[0] == 0x90 && message.bytes[2] > 0)
            notes.push_back({message.ms, message.bytes[1]});
    return notes;
}

// Rounds down to a whole frame: 150 ms is frame 7200 at 48000 Hz, and 0.01 ms is frame 0. The time
// must not be negative, as the result is unsigned.
std::size_t frameAt(double ms) { return static_cast<std::size_t>(ms * kRate / 1000); }

// Returns a view, so `sound` must outlive it. Both ends are clamped to what exists: asking a sound
// of 480 frames for 5 to 20 ms gives frames 240 to 480. toMs must not come before fromMs, or the
// unsigned length would wrap.
std::span<const float> between(const std::vector<float>& sound, double fromMs, double toMs)
{
    const std::size_t from = std::min(frameAt(fromMs), sound.size()), to = std::min(frameAt(toMs), sound.size());
    return std::span<const float>(sound).subspan(from, to - from);
}

// The progress callback of an export that is never cancelled; returning false is what asks for a
// cancel.
bool proceed(double) { return true; }

class AudioFileExportTest : public ::testing::Test {
protected:
    // Declared before `voiceless` because members are initialised in order and that one copies
    // this pointer.
    std::shared_ptr<VoiceBankLoader> noVoice = std::make_shared<VoiceBankLoader>(std::nullopt);
    ExportModule voiceless{noVoice, kTestSoundFont};
    // GoogleTest builds a new fixture for each test, so the folder starts empty and a test can
    // compare the exact list of files in it.
    TemporaryDirectory folder;
    DiskFileStore store;

    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no specified order, so they are sorted to compare
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Each note where the timeline sends it and at its pitch, and the whole file as the module plays
// the same messages on its own clock, its voice waited for while it was still being prepared.
TEST_F(AudioFileExportTest, SoundsAsTheSameMessagesOnTheModulesClock)
{
    const std::optional<std::filesystem::path> model = findVoiceModel();
    if (!model)
        GTEST_SKIP() << "no voice model (scripts/fetch-voice.sh fetches it)";
    auto loader = std::make_shared<VoiceBankLoader>(model);
    const MessageTimeline timeline = songOf(songBank(2, 3));
    const std::string path = folder / "song.wav";
    ASSERT_EQ(writeAudioFile({timeline, path, AudioFormat::Wav}, {loader, kTestSoundFont}, store, proceed),
              ExportOutcome::Written);
    const Sound file = readSound(path);
    // Read only after the export has returned. The live rendering needs this same bank; with a
    // null one it would play without the singing voice and the comparison would mean nothing.
    ASSERT_NE(loader->bank(), nullptr);
    const std::vector<float> live = renderedOnTheModulesClock(timeline, loader->bank(), timeline.endMs);

    // The file may run longer, since it keeps the tail after the last message, while the live
    // rendering stops at endMs.
    ASSERT_GE(file.mono.size(), live.size());

    const std::vector<NoteOn> notes = noteOns(timeline);
    ASSERT_EQ(notes.size(), 9u) << "phrase 1 twice, phrase 2 once";
    for (const NoteOn& note : notes) {
        SCOPED_TRACE(testing::Message() << "the note-on at " << note.ms << " ms");
        // The search opens 50 ms before the note so that a sound coming too early is seen as well.
        // It relies on the previous note having died away by then.
        const double from = note.ms - 50;
        const auto onset = firstSound(between(file.mono, from, note.ms + 100), 1e-3F);
        const auto liveOnset = firstSound(between(live, from, note.ms + 100), 1e-3F);
        ASSERT_TRUE(onset && liveOnset);
        // firstSound counts from the start of the slice, so the slice's own time is added back:
        // for a note at 1000 ms, index 2640 is 55 ms after 950, an onset at 1005 ms.
        const double onsetMs = from + static_cast<double>(*onset) * 1000 / kRate;
        EXPECT_NEAR(onsetMs, from + static_cast<double>(*liveOnset) * 1000 / kRate, 0.5);
        // 0.1 ms is 4.8 frames, enough for rounding but less than one 64-frame block of
        // FluidSynth, which lasts 1.33 ms.
        EXPECT_GE(onsetMs, note.ms - 0.1);
        EXPECT_LE(onsetMs, note.ms + 20);
        // The sung part's pitch track, every 20 ms.
        for (double at = note.ms + 150; at < note.ms + 450; at += 20) {
            // Windows of 60 ms overlap as they advance by 20 ms, and start 150 ms into the note to
            // pass over its attack.
            const auto pitch = estimatePitch(between(file.mono, at, at + 60), kRate);
            const auto livePitch = estimatePitch(between(live, at, at + 60), kRate);
            ASSERT_TRUE(pitch && livePitch) << "at " << at << " ms";
            EXPECT_NEAR(centsBetween(*pitch, *livePitch), 0, 5) << "at " << at << " ms";
            // Looser than the 5 cents allowed between the two renderings, since a sung pitch may
            // stray from the nominal one; a wrong note would be off by at least 100 cents.
            EXPECT_NEAR(centsBetween(*pitch, noteFrequency(note.note)), 0, 30) << "at " << at << " ms";
        }
        const double level = rms(between(file.mono, note.ms, note.ms + 480));
        // The ratio of the two levels in decibels; 0.5 dB is a difference of about 6 percent in
        // amplitude.
        EXPECT_NEAR(20 * std::log10(level / rms(between(live, note.ms, note.ms + 480))), 0, 0.5);
    }
}

TEST_F(AudioFileExportTest, WithoutAVoiceModelChannelOneSingsVoiceOohsAsTheModuleDoes)
{
    const MessageTimeline timeline = songOf(songBank(1, 2));
    const std::string path = folder / "song.wav";
    writeAudioFile({timeline, path, AudioFormat::Wav}, voiceless, store, proceed);
    const Sound file = readSound(path);
    const std::vector<float> live = renderedOnTheModulesClock(timeline, nullptr, timeline.endMs);
    ASSERT_GE(file.mono.size(), live.size());
    // Subtracted sample by sample, so even a shift of a few frames would show, which the onset and
    // pitch checks above could let through. The bound below, 3e-3 of the live level, is about -50
    // dB.
    std::vector<float> difference(live.size());
    for (std::size_t k = 0; k < live.size(); ++k)
        difference[k] = file.mono[k] - live[k];
    // Checked because a bound relative to the live level says little if that rendering is almost
    // silent.
    EXPECT_GT(rms(live), 1e-3);
    // FluidSynth starts a note at its 64-frame block: apart from the 16-bit samples, the same.
    EXPECT_LT(rms(difference), 3e-3 * rms(live));
    for (const NoteOn& note : noteOns(timeline)) {
        const auto pitch = estimatePitch(between(file.mono, note.ms + 200, note.ms + 280), kRate);
        ASSERT_TRUE(pitch);
        EXPECT_NEAR(centsBetween(*pitch, noteFrequency(note.note)), 0, 25);
    }
}

struct FormatCase {
    // Serves as the file's name and, without its first five characters, as the test's name.
    const char* name;
    AudioFormat format;
    int majorFormat;
};

class EachFormat : public AudioFileExportTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(EachFormat, OpensWithLibsndfileAtTheExportsRateChannelsAndLength)
{
    const MessageTimeline timeline = songOf(songBank(1, 2));
    const std::string path = folder / GetParam().name;
    ASSERT_EQ(writeAudioFile({timeline, path, GetParam().format}, voiceless, store, proceed), ExportOutcome::Written);
    const Sound file = readSound(path);
    // The format field also carries the sample encoding, such as 16-bit PCM, so the mask keeps the
    // container type alone.
    EXPECT_EQ(file.info.format & SF_FORMAT_TYPEMASK, GetParam().majorFormat);
    EXPECT_EQ(file.info.samplerate, 48000);
    EXPECT_EQ(file.info.channels, 2);
    const double seconds = static_cast<double>(file.info.frames) / kRate;
    EXPECT_GE(seconds, timeline.endMs / 1000) << "the whole performance";
    EXPECT_LE(seconds, timeline.endMs / 1000 + 5) << "a tail of a few seconds at most";
    EXPECT_GT(peak(file.mono), 0.01);
    EXPECT_LT(peak(between(file.mono, 0, 150)), 1e-4) << "the connect's settling and the first lyric's wait are quiet";
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{GetParam().name}) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Formats, EachFormat,
                         ::testing::Values(FormatCase{"song.wav", AudioFormat::Wav, SF_FORMAT_WAV},
                                           FormatCase{"song.flac", AudioFormat::Flac, SF_FORMAT_FLAC},
                                           FormatCase{"song.ogg", AudioFormat::OggVorbis, SF_FORMAT_OGG}),
                         [](const auto& row) { return std::string(row.param.name).substr(5); });

struct CancelCase {
    const char* name;
    bool voicePreparing;  // the cancel comes while the export waits for the voice
    double at;            // the share of the export done when it is cancelled
    bool earlierFile;
};

class Cancel : public AudioFileExportTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(Cancel, LeavesNoFileAndAnEarlierOneWhole)
{
    const CancelCase& c = GetParam();
    const std::string path = folder / "song.flac";
    // Not valid FLAC, which does not matter: the bytes are compared as they are, so any
    // overwriting or truncation shows.
    const std::vector<std::uint8_t> earlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    if (c.earlierFile)
        writeBytes(path, earlier);
    const std::optional<std::filesystem::path> model = findVoiceModel();
    if (c.voicePreparing && !model)
        GTEST_SKIP() << "no voice model (scripts/fetch-voice.sh fetches it)";
    // The loader is made just before the export and not waited for, so that the cancel can arrive
    // while the voice is still being prepared.
    const ExportModule module = c.voicePreparing ? ExportModule{std::make_shared<VoiceBankLoader>(model), kTestSoundFont}
                                                 : voiceless;
    // The export goes on while the reported share is below `at`. With 0 the very first report
    // cancels, as 0 < 0 is false; with 0.5 it is the first report of one half or more.
    const ExportOutcome outcome = writeAudioFile({songOf(songBank(3, 4)), path, AudioFormat::Flac}, module, store,
                                                 [&](double done) { return done < c.at; });
    EXPECT_EQ(outcome, ExportOutcome::Cancelled);
    if (c.earlierFile) {
        EXPECT_EQ(readBytes(path), earlier);
        // The exact list also shows that no temporary file stayed beside the earlier one.
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"song.flac"});
    } else {
        EXPECT_TRUE(filesInFolder().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, Cancel,
                         ::testing::Values(CancelCase{"WhileTheVoiceIsPrepared", true, 0, true},
                                           CancelCase{"AtTheStart", false, 0, false},
                                           CancelCase{"MidwayOverAnEarlierFile", false, 0.5, true},
                                           CancelCase{"OnceRenderedBeforeTheWrite", false, 0.99, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AudioFileExportTest, AFailedWriteThrowsAFileErrorOfThePath)
{
    // The store is a fake held in memory, so the path below need not exist on disk.
    FakeFileStore full;
    full.failWrites = true;
    try {
        writeAudioFile({songOf(songBank(1, 1)), "/full/song.wav", AudioFormat::Wav}, voiceless, full, proceed);
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), "/full/song.wav");
    }
    EXPECT_TRUE(full.files.empty());
}

// A folder where nothing may be made: one of the test's own made read-only, or where even root
// may not create a file (sysfs's top).
std::optional<std::filesystem::path> unwritableFolder(const std::filesystem::path& own)
{
    std::filesystem::create_directory(own);
    ::chmod(own.c_str(), 0555);
    // Root ignores the permission bits, so a folder of mode 0555 may still accept files. Each
    // candidate is therefore tried by really creating a file, and the first that refuses is
    // returned.
    for (const std::filesystem::path& folder : {own, std::filesystem::path("/sys")}) {
        const std::filesystem::path probe = folder / "pomelux-probe";
        // O_EXCL makes the open fail on a name already there, so the unlink below removes only a
        // file this probe created.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return folder;
        ::close(fd);
        ::unlink(probe.c_str());
    }
    return std::nullopt;
}

TEST_F(AudioFileExportTest, AFolderThatCannotBeWrittenGivesTheReasonAndNoFile)
{
    const std::optional<std::filesystem::path> folderShut = unwritableFolder(folder.path() / "shut");
    if (!folderShut)
        GTEST_SKIP() << "every folder here can be written";
    const std::string path = *folderShut / "song.wav";
    try {
        writeAudioFile({songOf(songBank(1, 1)), path, AudioFormat::Wav}, voiceless, store, proceed);
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path);
        // Compared word for word with the Japanese text saying that access is not permitted, so a
        // change of that wording has to be made here too.
        EXPECT_EQ(error.reason(), "アクセスが許可されていません");
    }
    // Mode 0555 keeps the search permission, so the path can still be looked up; the write
    // permission is given back afterwards so that the folder can be cleared.
    EXPECT_FALSE(std::filesystem::exists(path));
    ::chmod((folder.path() / "shut").c_str(), 0755);
}

// Handed over in pieces of any size, partly held back and partly waiting for the encoder, every
// frame arrives once and in order.
TEST(EncodingThread, WritesTheSameFileAsTheEncoderAlone)
{
    std::vector<float> sound(static_cast<std::size_t>(5.3 * kRate) * 2);
    // The sine runs on over the interleaved samples, so neighbouring pieces differ and a lost,
    // repeated or swapped one changes the encoded result.
    for (std::size_t k = 0; k < sound.size(); ++k)
        sound[k] = 0.5F * static_cast<float>(std::sin(0.01 * static_cast<double>(k)));
    SoundFileEncoder alone(AudioFormat::Flac, kRate, 2);
    alone.write(sound);
    EncodingThread threaded(AudioFormat::Flac, kRate, 2);
    // A whole number of stereo frames, so no piece splits a frame. The 254400 frames do not divide
    // evenly by 700: 363 full pieces are followed by one of 300, which the std::min below allows
    // for.
    const std::size_t piece = 700 * 2;
    for (std::size_t at = 0; at < sound.size(); at += piece)
        threaded.write(std::span<const float>(sound).subspan(at, std::min(piece, sound.size() - at)));
    EXPECT_EQ(threaded.finish(), alone.finish());
}

}  // namespace
}  // namespace pomelux::test
