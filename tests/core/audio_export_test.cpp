// A song as a sound file, in the core: the timeline recorded from the performances themselves,
// the command around the exporter, the format a name asks for and where the file's tail ends.
#include "audio_export/audio_format.h"
#include "audio_export/performance_recording.h"
#include "audio_export/sound_tail.h"
#include "midi/midi_link.h"
#include "score/kana_table.h"
#include "support/session_fixture.h"
#include "support/song_bank.h"

#include <gmock/gmock.h>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Message = RecordingMidiOut::Message;
using Messages = std::vector<Message>;

// The messages of a timeline as the recording port writes them, from `fromMs` on.
Messages asRecorded(const MessageTimeline& timeline, double fromMs)
{
    // Times become relative to `fromMs` and bytes become hex text, the form the recording port
    // keeps, so the two lists compare directly: with `fromMs` 500, a message at 600 is listed at
    // 100.
    Messages messages;
    for (const TimelineMessage& message : timeline.messages)
        messages.push_back({message.ms - fromMs, hexBytes(message.bytes)});
    return messages;
}

// Gives a test the same song by two routes: recorded() asks recordSong for its timeline, live()
// plays it through the session to the recording port. A test sets the bank, the Score and the
// controls first, then compares the two.
class AudioExportTest : public SessionTest {
protected:
    void pressKana(std::initializer_list<int> kanaButtons)
    {
        for (int button : kanaButtons)
            session.score().pressKana(*kanaByButton(button));
    }

    MessageTimeline recorded()
    {
        const std::optional<MessageTimeline> recording =
            recordSong({session.bank(), session.state().score, slotControls, continuous, voice});
        // An ASSERT cannot be used in a function that returns a value, so a missing recording
        // fails the test here and the test goes on with an empty timeline.
        EXPECT_TRUE(recording.has_value());
        return recording.value_or(MessageTimeline{});
    }

    /// What the performance `perform` sends to a port just connected, from its start.
    template <typename Perform>
    Messages live(Perform&& perform)
    {
        session.link().connect(0);
        // Drops what the connect itself sent, so that the list holds the performance alone.
        midi.messages.clear();
        const double start = pacer.now();
        perform();
        // Measured on the pacer's clock, and so includes any wait after the last message, which
        // the messages themselves cannot show.
        liveMs = pacer.now() - start;
        for (Message& message : midi.messages)
            message.ms -= start;
        return midi.messages;
    }

    double liveMs = 0;  // how long the live performance took
};

struct ReadingCase {
    const char* name;
    std::array<int, 5> repeatBars;
    bool limited;
    bool repeating;  // a live reading repeats until stopped; a recording is one pass
    int speed;
};

class SongReading : public AudioExportTest, public ::testing::WithParamInterface<ReadingCase> {};

// The export sends what the live reading sends, message for message and at the same times,
// once the connect's zeroing of channel 1's effects has settled.
TEST_P(SongReading, IsTheLiveContinuousReadingsOnePassAfterTheConnect)
{
    const ReadingCase& c = GetParam();
    session.bank() = songBank(7, 4);
    continuous.repeatBars = c.repeatBars;
    continuous.limited = c.limited;
    continuous.speed = c.speed;
    continuous.repeating = c.repeating;
    // Recorded with the row's own repeat setting, which must make no difference to the recording.
    const MessageTimeline recording = recorded();

    // Turned off before the live reading, which would otherwise go on until stopped and never
    // return here.
    continuous.repeating = false;
    const Messages reading = live([this] { session.performances().readContinuously(); });
    // An ASSERT, as the iterators below step three messages in and would run past the end of a
    // shorter list.
    ASSERT_GE(recording.messages.size(), 3u);
    // Three control changes on channel 1, for controllers 91, 93 and 1 (5B, 5D and 01 in hex),
    // each set to 0. The recording carries them at 100 ms, while live() has cleared the connect's
    // messages.
    EXPECT_THAT(asRecorded({{recording.messages.begin(), recording.messages.begin() + 3}, 0}, 0),
                ElementsAre(Message{100, "B0 5B 00"}, Message{100, "B0 5D 00"}, Message{100, "B0 01 00"}));
    // The rest is the song. Taking the settling time off its times puts its start at 0, where
    // live() starts counting.
    const MessageTimeline sung{{recording.messages.begin() + 3, recording.messages.end()}, recording.endMs};
    EXPECT_EQ(asRecorded(sung, MidiLink::kConnectSettleMs), reading);
    // Matching messages would not reveal a recording cut off right after the last one, so the
    // lengths are compared too.
    EXPECT_DOUBLE_EQ(recording.endMs - MidiLink::kConnectSettleMs, liveMs) << "its last wait, the ending, included";
}

// The row names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Controls, SongReading,
                         ::testing::Values(ReadingCase{"AtStart", {0, 0, 0, 0, 0}, false, false, 5},
                                           ReadingCase{"RepeatedAndFast", {3, 1, 0, 2, 3}, false, false, 7},
                                           ReadingCase{"LimitedToFive", {1, 1, 1, 1, 1}, true, false, 0},
                                           ReadingCase{"RepeatTicked", {0, 2, 0, 0, 0}, false, true, 5}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AudioExportTest, AnEmptyBankGivesTheScoresReadAloudOnceWhateverItsRepeatBox)
{
    // The bank stays empty, so the recording has to come from the Score.
    pressKana({6, 11, 39});
    // Length, gap and pitch are set on different slots, so that a control the recording dropped or
    // gave to the wrong slot would show up in the messages or their times.
    slotControls.setLength(2, 40);
    slotControls.setGap(1, 12);
    slotControls.setPitch(3, 30);
    slotControls.setPhraseGap(20);
    // The box is not among recordSong's arguments. It is ticked while recording and cleared for
    // the live reading, so the two agree only if the recording is a single pass.
    performance.repeatTicked = true;
    const MessageTimeline recording = recorded();

    performance.repeatTicked = false;
    const Messages readAloud = live([this] { session.performances().readAloudBare(); });
    const MessageTimeline played{{recording.messages.begin() + 3, recording.messages.end()}, recording.endMs};
    EXPECT_EQ(asRecorded(played, MidiLink::kConnectSettleMs), readAloud);
    EXPECT_DOUBLE_EQ(recording.endMs - MidiLink::kConnectSettleMs, liveMs);
}

TEST_F(AudioExportTest, NothingToSingRecordsNothing)
{
    // Neither the bank nor the Score is filled, and the result must be no timeline at all, not an
    // empty one.
    EXPECT_FALSE(recordSong({session.bank(), session.state().score, slotControls, continuous, voice}));
}

TEST_F(AudioExportTest, ExportsTheChosenFileInTheFormatItsSuffixNames)
{
    session.bank() = songBank(2, 3);
    // The suffix is in capitals to show that the format is found in any case, while the path must
    // reach the exporter exactly as it was chosen.
    fileChooser.chosen = "/songs/kasara.FLAC";
    session.audioExport().exportAudio();
    EXPECT_THAT(fileChooser.asked, ElementsAre("SaveDialog4"));
    ASSERT_EQ(audioExporter.jobs.size(), 1u);
    EXPECT_EQ(audioExporter.jobs[0].path, "/songs/kasara.FLAC");
    EXPECT_EQ(audioExporter.jobs[0].format, AudioFormat::Flac);
    // Compared from 0 on both sides, as both timelines still carry the connect's messages.
    EXPECT_EQ(asRecorded(audioExporter.jobs[0].timeline, 0), asRecorded(recorded(), 0));
    EXPECT_TRUE(errors.reported.empty());
}

// The live window is left as it was: nothing to the port, no button locked or mark made, no
// serial output, the Score, the bank and the state unchanged.
TEST_F(AudioExportTest, TouchesNothingOfTheWindowsLiveState)
{
    // The port is connected so that a stray message would have somewhere to go. What the connect
    // sent is cleared below, before the export.
    session.ports().connectPort();
    session.bank() = songBank(3, 3);
    pressKana({6, 11});
    // Copies, not references: a reference would change together with the state and the comparisons
    // below would hold whatever happened.
    const PhraseBank bank = session.bank();
    const Score score = session.state().score;
    const std::uint32_t noteOnBase = session.state().NoteOnBase;
    midi.messages.clear();
    serial.calls.clear();
    fileChooser.chosen = "/songs/recording.wav";
    voice.mode = VoiceMode::Instrument;
    const double before = pacer.now();
    session.audioExport().exportAudio();

    ASSERT_EQ(audioExporter.jobs.size(), 1u);
    EXPECT_TRUE(midi.messages.empty());
    EXPECT_TRUE(serial.calls.empty()) << "no loop ran: the serial port was never closed after one";
    EXPECT_TRUE(buttons.locked().empty());
    EXPECT_TRUE(performanceObserver.reports.empty());
    EXPECT_EQ(session.bank(), bank);
    EXPECT_EQ(session.state().score, score);
    EXPECT_EQ(session.state().NoteOnBase, noteOnBase);
    EXPECT_FALSE(session.state().flags.ContinuousStopRequest);
    // Exact equality of doubles is meant here, as a clock that was not moved keeps the very same
    // value.
    EXPECT_EQ(pacer.now(), before) << "no time passed on the window's clock";
}

struct ChoiceCase {
    const char* name;
    bool hasSong;
    std::optional<std::string> chosen;
    bool exists;
    bool replace;
    // Both the save dialog and the question about replacing a file, in the order they must appear.
    std::vector<std::string> asked;
    std::size_t jobs;
};

class ExportChoice : public AudioExportTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ExportChoice, AsksOnlyWhatItMustAndExportsOnlyWhatWasAgreed)
{
    const ChoiceCase& c = GetParam();
    if (c.hasSong)
        session.bank() = songBank(1, 1);
    fileChooser.chosen = c.chosen;
    // Being listed is what makes the file exist for the session; its three bytes are arbitrary.
    if (c.exists)
        fileStore.files["/songs/recording.ogg"] = {1, 2, 3};
    fileChooser.answer = c.replace;
    session.audioExport().exportAudio();
    // The whole list is compared, so a question too many fails the row as surely as a missing one.
    EXPECT_EQ(fileChooser.asked, c.asked);
    EXPECT_EQ(audioExporter.jobs.size(), c.jobs);
    EXPECT_TRUE(errors.reported.empty());
}

// Each row stops at a different point. Without a song not even the dialog opens, although a path
// stands ready. A cancelled dialog leaves no path to ask about. The last two rows differ only in
// the answer about replacing, which decides between one job and none.
INSTANTIATE_TEST_SUITE_P(
    Answers, ExportChoice,
    ::testing::Values(ChoiceCase{"NothingToSing", false, "/songs/recording.ogg", false, true, {}, 0},
                      ChoiceCase{"DialogCancelled", true, std::nullopt, false, true, {"SaveDialog4"}, 0},
                      ChoiceCase{"NewFile", true, "/songs/recording.ogg", false, true, {"SaveDialog4"}, 1},
                      ChoiceCase{"Replaced", true, "/songs/recording.ogg", true, true, {"SaveDialog4", "上書きしますか？"}, 1},
                      ChoiceCase{"KeptAsItWas", true, "/songs/recording.ogg", true, false, {"SaveDialog4", "上書きしますか？"}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AudioExportTest, AFileThatCannotBeWrittenIsAWriteError)
{
    session.bank() = songBank(1, 1);
    fileChooser.chosen = "/full/recording.wav";
    // The fake exporter is given the failure in advance. Of its texts, the last one must reach the
    // user as the reason, not the English one.
    audioExporter.failure = FileError("/full/recording.wav", "No space left on device", "ディスクの空きが足りません");
    session.audioExport().exportAudio();
    EXPECT_THAT(errors.texts, ElementsAre("書き込みエラー！"));
    EXPECT_THAT(errors.reasons, ElementsAre("ディスクの空きが足りません"));
}

TEST_F(AudioExportTest, AVoiceThatCannotBeReadFailsAsAPerformanceDoesBeforeAnyDialog)
{
    session.bank() = songBank(1, 1);
    // Not a number, so the program cannot be read. The error has to come before the save dialog,
    // or the user would choose a name for a file that is never written.
    voice.program = "zz";
    fileChooser.chosen = "/songs/recording.wav";
    session.audioExport().exportAudio();
    EXPECT_THAT(errors.texts, ElementsAre("エラー！"));
    EXPECT_TRUE(fileChooser.asked.empty());
    EXPECT_TRUE(audioExporter.jobs.empty());
}

TEST(AudioFormat, FollowsTheNamesSuffixInAnyCaseAndIsWavOtherwise)
{
    // The rows cover the edges of finding a suffix: a dot in a folder's name does not count, a
    // bare "flac" without a dot is no suffix, and the last of two suffixes decides. "/songs/.ogg"
    // counts as having one, although std::filesystem's extension() would give none for it.
    struct Row {
        const char* path;
        AudioFormat format;
    };
    // path                     format
    const Row rows[] = {
        {"recording.wav", AudioFormat::Wav},         {"recording.flac", AudioFormat::Flac},
        {"recording.ogg", AudioFormat::OggVorbis},   {"/a.b/SONG.OGG", AudioFormat::OggVorbis},
        {"recording.Flac", AudioFormat::Flac},       {"recording", AudioFormat::Wav},
        {"recording.mp3", AudioFormat::Wav},         {"flac", AudioFormat::Wav},
        {"recording.flac.wav", AudioFormat::Wav},    {"/songs/.ogg", AudioFormat::OggVorbis},
    };
    for (const Row& row : rows)
        EXPECT_EQ(audioFormatOf(row.path), row.format) << row.path;
}

// At 1000 frames a second, so that frames read as milliseconds.
struct TailCase {
    const char* name;
    std::vector<std::pair<std::size_t, float>> blocks;  // frames, peak
    bool ended;
    std::size_t fileFrames;
};

class Tail : public ::testing::TestWithParam<TailCase> {};

TEST_P(Tail, EndsAtThePerformancesEndOrWhereTheQuietAfterItBegan)
{
    const TailCase& c = GetParam();
    // With both numbers 1000, a second is 1000 frames and the performance ends at frame 1000.
    SoundTail tail(1000, 1000);
    for (auto [frames, peak] : c.blocks)
        tail.heard(frames, peak);
    EXPECT_EQ(tail.ended(), c.ended);
    EXPECT_EQ(tail.fileFrames(), c.fileFrames);
}

// As levels these are -20 dB, -100 dB and about -89.9 dB of full scale. The limit of what counts
// as quiet must lie between the last two.
constexpr float kLoud = 0.1F, kQuiet = 1e-5F, kJustAbove = 3.2e-5F;
// The sound ends after two seconds of quiet past the performance's end. QuietEnding hears 800 +
// 2200 = 3000 frames, 2000 of them past frame 1000, and ends; NotYetTwoSecondsQuiet reaches 2700
// and does not. RingsPastTheEnd sounds until 1000 + 700 = 1700, which becomes the file's length
// once 2000 quiet frames follow. FiveSecondsAtMost never falls quiet and is cut at 1000 + 5000 =
// 6000.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Tail,
    ::testing::Values(TailCase{"QuietEnding", {{800, kLoud}, {2200, kQuiet}}, true, 1000},
                      TailCase{"NotYetTwoSecondsQuiet", {{800, kLoud}, {1900, kQuiet}}, false, 1000},
                      TailCase{"BeforeTheEnd", {{500, kQuiet}}, false, 500},
                      TailCase{"SilentThroughout", {{3000, kQuiet}}, true, 1000},
                      TailCase{"RingsPastTheEnd", {{1000, kLoud}, {700, kJustAbove}, {2000, kQuiet}}, true, 1700},
                      TailCase{"TailHeldBackUntilItEnds", {{1000, kLoud}, {700, kLoud}, {500, kQuiet}}, false, 1700},
                      TailCase{"FiveSecondsAtMost", {{1000, kLoud}, {5000, kLoud}}, true, 6000}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace pomelux::test
