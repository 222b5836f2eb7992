/*
 * Runs the serial receive loop against fake devices and a virtual clock, and checks the MIDI it
 * sends with exact millisecond times. A test schedules actions on numbered event-processing
 * points, then calls receiveSerial(), which blocks until a stop, a quit or an error ends it, so
 * everything that should happen during the run must be scheduled beforehand. Characters put into
 * the fake port come out as slot strikes, recalled phrases or silence, and the recorders are
 * inspected after the return. Expected times are added up from the poll pause, the lyric wait and
 * the cut pause, so changing one of those defaults moves many of them.
 */
#include "serial/receive_loop.h"
#include "support/serial_session_fixture.h"
#include "util/integer_text.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <optional>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Message = RecordingMidiOut::Message;
using Messages = std::vector<Message>;
using Names = std::vector<std::string>;

using enum LockedButton;
const LockedButtons kReceiveLocks{ReadAloud, StopReadAloud, ContinuousReading, StopContinuousReading, Connect, Disconnect,
                                  SerialReceive};

// The three messages cover channels 1, 2 and 10 (status nibbles 0, 1 and 9), the channels used by
// the three voice modes. Every loop that ends here leaves them as its last output.
Messages allNotesOffAt(double ms) { return {{ms, "B0 7B 00"}, {ms, "B1 7B 00"}, {ms, "B9 7B 00"}}; }

Messages operator+(Messages a, const Messages& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One pass is the program change, the event-processing point, the read and the poll pause (10 ms
// at start); a pass with a struck syllable adds its lyric's 100 ms. A pass's actions run at its
// event-processing point, before its read; passes count from the next run of the loop.
class ReceiveLoopTest : public SerialSessionTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before enter() fills slots 1 to 3, whose codes 05, 15 and 6F
        // are the lyrics expected below.
        SerialSessionTest::SetUp();
        enter("か", 0x05);
        enter("さ", 0x15);
        enter("ら", 0x6F);
        // This one handler serves the whole test, including several runs of the loop. It also
        // fires at the points of a read-aloud sung inside a pass, so once a phrase is sung the
        // scheduled numbers count those points as well as passes.
        pacer.atEveryPoint([this](int point) {
            for (auto [at, end] = m_actions.equal_range(point); at != end; ++at)
                at->second();
            // Runs after the scheduled actions so that it sees their effect, such as text that has
            // just arrived.
            if (everyPass)
                everyPass();
        });
    }

    // The key is absolute: the points already counted plus the pass. A test that runs the loop
    // repeatedly can therefore number each run from 1, and keys already reached don't match again.
    void atPass(int pass, std::function<void()> action) { m_actions.emplace(pacer.points() + pass, std::move(action)); }
    void receiveAt(int pass, std::string text)
    {
        // The text is captured by value because the action runs long after this call has returned.
        atPass(pass, [this, text] { device.receive(text); });
    }
    void stopAt(int pass)
    {
        // The stop is only a request: the pass it falls in still reads a character, pauses and
        // acts on it, so stopAt(3) gives three reads.
        atPass(pass, [this] { session.serial().stopSerialReceive(); });
    }

    int count(const std::string& bytes) const
    {
        // Compares the whole message and counts from the last time a test cleared the recording.
        return static_cast<int>(std::count_if(midi.messages.begin(), midi.messages.end(),
                                              [&](const Message& m) { return m.bytes == bytes; }));
    }

    std::function<void()> everyPass;  // at every event-processing point, after the pass's own actions

private:
    // A multimap lets one point hold several actions, which run in the order they were added, as
    // when a character and the stop share a pass.
    std::multimap<int, std::function<void()>> m_actions;  // by event-processing point
};

TEST_F(ReceiveLoopTest, ASlotStruckInTheSingingVoiceRingsForItsPassesAndThenEnds)
{
    // The character is read in pass 1 but acted on after the 10 ms pause, hence the lyric at 10
    // and the note at 110. Pass 100 ends at 110 + 99 * 10 = 1100, and pass 102 at 1120.
    receiveAt(1, "1");
    stopAt(102);
    session.serial().receiveSerial();
    // The striking pass counts as the first of the 100: its delayed note-off goes out at the end
    // of pass 100, 99 passes of 10 ms after the strike.
    EXPECT_EQ(withoutProgramChanges(), (Messages{{10, lyric(0x05)}, {110, "80 48 7F"}, {110, "90 48 64"},
                                                 {1100, "80 48 7F"}} +
                                        allNotesOffAt(1120)));
    EXPECT_EQ(count("C0 00"), 102) << "the voice's program change in every pass";
    EXPECT_EQ(receive.shown, "1");
    EXPECT_EQ(pacer.points(), 102);
    EXPECT_THAT(device.calls, ElementsAre("open", "close"));
    EXPECT_TRUE(errors.reported.empty());
}

TEST_F(ReceiveLoopTest, StrikingAgainWhileItRingsCutsRestartsAndCountsAfresh)
{
    receiveAt(1, "1");
    // Pass 50 ends at 110 + 49 * 10 = 600, where the second lyric goes out; its note follows at
    // 700. The count restarts there, so the release comes at 700 + 990 = 1690 and none at the
    // first note's 1100.
    receiveAt(50, "1");
    stopAt(200);
    session.serial().receiveSerial();
    EXPECT_EQ(withoutProgramChanges(), (Messages{{10, lyric(0x05)}, {110, "80 48 7F"}, {110, "90 48 64"},
                                                 {600, lyric(0x05)}, {700, "80 48 7F"}, {700, "90 48 64"},
                                                 {1690, "80 48 7F"}} +
                                        allNotesOffAt(2200)));
}

TEST_F(ReceiveLoopTest, WithoutRingingADrumIsCutAfterThePauseAndPlaysTheNumberedKit)
{
    voice.mode = VoiceMode::Drum;
    voice.program = "05";
    receive.ring = false;
    // The step is subtracted from 0x60: 96 - 22 = 74, which is 4A. A drum sends no lyric, so the
    // note starts at 10 and the 100 ms cut pause ends at 110.
    slotControls.setPitch(3, 22);
    receiveAt(1, "3");
    stopAt(2);
    session.serial().receiveSerial();
    EXPECT_EQ(midi.messages, (Messages{{0, "C9 05"}, {10, "89 4A 7F"}, {10, "99 4A 64"}} + allNotesOffAt(110) +
                              Messages{{110, "C9 05"}} + allNotesOffAt(120)));
    EXPECT_EQ(receive.monitor, "3");
}

TEST_F(ReceiveLoopTest, EveryDigitStrikesItsSlot)
{
    // With ringing off each strike is finished within its own pass, and ten characters need
    // exactly ten passes.
    receive.ring = false;
    receive.cut = 50;
    voice.mode = VoiceMode::Instrument;
    for (int slot = 1; slot <= 10; ++slot)
        slotControls.setPitch(slot, slot);
    // Character 0 stands for slot 10, whose step of 10 gives note 0x60 - 10 = 56, the first in the
    // list; 1 comes last with 5F.
    receiveAt(1, "0987654321");
    stopAt(10);
    session.serial().receiveSerial();
    Names notes;
    for (const Message& m : midi.messages)
        if (m.bytes.starts_with("91"))
            notes.push_back(m.bytes);
    EXPECT_THAT(notes, ElementsAre("91 56 64", "91 57 64", "91 58 64", "91 59 64", "91 5A 64", "91 5B 64",
                                   "91 5C 64", "91 5D 64", "91 5E 64", "91 5F 64"));
    EXPECT_EQ(receive.shown, "0987654321");
}

TEST_F(ReceiveLoopTest, AnyOtherCharacterIsReadAndIgnored)
{
    // Lowercase a and f and the letter G sit just outside the accepted A to F. The NUL is appended
    // as a char because inside the literal it would end the string early.
    const std::string ignored = std::string("af\n\r G+") + '\0' + "\xFF";
    receiveAt(1, ignored);
    // Nine characters take nine passes; the tenth reads an empty port and stops at 100 ms.
    stopAt(static_cast<int>(ignored.size()) + 1);
    session.serial().receiveSerial();
    EXPECT_EQ(withoutProgramChanges(), allNotesOffAt(10.0 * static_cast<double>(ignored.size() + 1)));
    EXPECT_EQ(device.reads, static_cast<int>(ignored.size()) + 1);
    EXPECT_EQ(receive.monitor, "");
}

TEST_F(ReceiveLoopTest, FSilencesEveryChannelAndShowsF)
{
    receiveAt(3, "F");
    stopAt(3);
    session.serial().receiveSerial();
    // Both sets are due at 30: one answers the F, the other closes the loop at the end of the same
    // pass.
    EXPECT_EQ(withoutProgramChanges(), allNotesOffAt(30) + allNotesOffAt(30));
    EXPECT_EQ(receive.monitor, "F");
}

TEST_F(ReceiveLoopTest, ALetterRecallsItsPhraseAndSingsItWhenTheBoxIsTicked)
{
    const char* kanas[] = {"あ", "い", "う", "え", "お"};
    for (int k = 1; k <= 5; ++k) {
        // Each phrase holds a single syllable whose code equals its phrase number, so slot 1 alone
        // shows which phrase was recalled.
        session.score().clearScore();
        enter(kanas[k - 1], static_cast<std::uint8_t>(k));
        phrases.selected = k;
        session.phrases().registerPhrase();
    }
    const struct {
        char letter;
        bool sing;
        int phrase;
        Names lyrics;  // the codes of the lyrics sent
    } cases[] = {
        // letter  sing   phrase  lyrics sung
        {'A', false, 1, {}},
        {'B', false, 2, {}},
        {'E', false, 5, {}},
        {'C', true, 3, {"03"}},
        {'D', true, 4, {"04"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        midi.messages.clear();
        receive.sing = c.sing;
        receiveAt(1, std::string(1, c.letter));
        stopAt(2);  // with singing, at the read-aloud's point: the loop ends with pass 1
        session.serial().receiveSerial();
        EXPECT_EQ(receive.monitor, std::string(1, c.letter));
        EXPECT_EQ(phrases.selected, c.phrase);
        EXPECT_EQ(session.state().score.slot(1).PhonemeCode, c.phrase);
        EXPECT_EQ(session.state().flags.PhraseAdvance, !c.sing) << "a read-aloud pass clears it when it starts";
        EXPECT_EQ(midi.lyricCodes(), c.lyrics);
        EXPECT_TRUE(errors.reported.empty());
    }
}

TEST_F(ReceiveLoopTest, ARecalledPhraseIsSungWithinThePassAndWritesNothingToThePort)
{
    for (int k = 1; k <= 2; ++k) {
        phrases.selected = k;
        session.phrases().registerPhrase();
    }
    output.ticked = true;
    receiveAt(1, "B1");
    // Point 1 is pass 1, points 2 to 6 belong to the read-aloud, 7 is pass 2 and 8 is pass 3.
    stopAt(8);  // pass 3: the read-aloud's five event-processing points come after pass 1's
    session.serial().receiveSerial();
    // Pass 1 reads "B" and sings the three syllables (1740 ms) before pass 2 reads "1".
    EXPECT_EQ(midi.lyricCodes(), (Names{"05", "15", "6F", "05"}));
    EXPECT_EQ(device.reads, 3);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_THAT(device.calls, ElementsAre("open", "close"));
    // Pass 1 ends its pause at 10, singing lasts until 1750, and pass 2's own pause puts the
    // strike at 1760.
    const auto strike = std::find(midi.messages.begin(), midi.messages.end(), Message{1760, lyric(0x05)});
    EXPECT_NE(strike, midi.messages.end()) << "slot 1 struck in the pass after the performance returned";
}

TEST_F(ReceiveLoopTest, StopEndsTheLoopAtTheEndOfItsPassAndTheLampGoesOut)
{
    bool litWhileRunning = false;
    LockedButtons lockedWhileRunning;
    // The lamp and locks have to be sampled from inside the run, since both are back to their idle
    // state once receiveSerial() returns.
    atPass(2, [&] {
        litWhileRunning = lamp.lit;
        lockedWhileRunning = buttons.locked();
    });
    stopAt(3);
    session.serial().receiveSerial();
    EXPECT_EQ(pacer.points(), 3);
    EXPECT_EQ(device.reads, 3);
    EXPECT_TRUE(litWhileRunning);
    EXPECT_FALSE(lamp.lit);
    EXPECT_EQ(lockedWhileRunning, kReceiveLocks) << "its own 停止 stays enabled";
    EXPECT_TRUE(buttons.locked().empty());
    EXPECT_FALSE(session.state().flags.ReceiveActive);
    EXPECT_FALSE(session.loopRunning());
}

TEST_F(ReceiveLoopTest, QuittingEndsTheLoopAtTheEndOfItsPass)
{
    bool runningAtQuit = false;
    atPass(4, [&] {
        // Sampled before quit() to prove the loop was running when asked to end.
        runningAtQuit = session.loopRunning();
        session.quit();
    });
    session.serial().receiveSerial();
    EXPECT_TRUE(runningAtQuit);
    EXPECT_EQ(pacer.points(), 4);
    EXPECT_FALSE(session.loopRunning());
}

TEST_F(ReceiveLoopTest, APortThatCannotOpenIsReportedAtOnceWithTheButtonsBack)
{
    device.openFails = true;
    std::optional<LockedButtons> lockedAtReport;
    // The snapshot captures the buttons at the moment of the report; checking them only after the
    // return would not prove they were unlocked first.
    errors.snapshot = [&] { lockedAtReport = buttons.locked(); };
    session.serial().receiveSerial();
    EXPECT_EQ(errors.reported.size(), 1u);
    EXPECT_EQ(lockedAtReport, LockedButtons{});
    EXPECT_EQ(pacer.points(), 0);
    EXPECT_THAT(device.calls, ElementsAre("open failed"));
    EXPECT_FALSE(lamp.lit);
    // Notes off goes out even though no pass ran.
    EXPECT_EQ(midi.messages, allNotesOffAt(0));
}

// On every failure of the loop the port closes and the module is silenced before "エラー！".
TEST_F(ReceiveLoopTest, AFailureMidLoopSilencesTheRingingNoteBeforeItIsReported)
{
    const struct {
        const char* what;
        std::function<void()> fail;
    } cases[] = {
        {"the port fails", [this] { device.readFails = true; }},
        {"Edit24 is not hexadecimal", [this] { voice.program = "G1"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one session, so the recordings and both failure causes are reset; each
        // row also shows that the loop can start again after a failure.
        midi.messages.clear();
        errors.reported.clear();
        device.readFails = false;
        voice.program = "00";
        receiveAt(1, "1");
        // The action runs at pass 5's point: a failing port is met by that pass's read, a bad
        // program by the next program change. The limit of 6 points below covers both.
        atPass(5, c.fail);
        Messages sentAtReport;
        std::optional<LockedButtons> lockedAtReport;
        errors.snapshot = [&] {
            sentAtReport = midi.messages;
            lockedAtReport = buttons.locked();
        };
        const int pointsBefore = pacer.points();
        session.serial().receiveSerial();
        EXPECT_EQ(errors.reported.size(), 1u);
        ASSERT_GE(sentAtReport.size(), 3u);
        const Messages tail(sentAtReport.end() - 3, sentAtReport.end());
        // Comparing with the current time also shows that nothing was waited for after the
        // silencing.
        EXPECT_EQ(tail, allNotesOffAt(pacer.now()));
        EXPECT_EQ(lockedAtReport, LockedButtons{});
        EXPECT_FALSE(device.isOpen());
        EXPECT_FALSE(lamp.lit);
        EXPECT_LE(pacer.points() - pointsBefore, 6);
    }
}

// Each slot ends the note it started, whatever changed while it rang.
TEST_F(ReceiveLoopTest, TheDelayedNoteOffEndsTheNoteThatWasStruck)
{
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"pitch bar moved", [this] { slotControls.setPitch(1, 0); }},
        {"voice changed", [this] { voice.mode = VoiceMode::Instrument; }},
        {"phrase recalled", [this] { session.phrases().recallPhrase(7); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        midi.messages.clear();
        voice.mode = VoiceMode::Miku;
        slotControls.setPitch(1, 24);
        receiveAt(1, "1");
        atPass(20, c.change);
        // The release falls at the end of pass 100, so stopping at 101 leaves room for it.
        stopAt(101);
        session.serial().receiveSerial();
        EXPECT_EQ(count("80 48 7F"), 2) << "the cut before the note, and its release";
        // These are the note-offs a release worked out afresh would send: note 60 for the moved
        // pitch bar, channel status 81 for the changed voice.
        EXPECT_EQ(count("80 60 7F") + count("81 48 7F") + count("81 60 7F"), 0);
    }
}

TEST_F(ReceiveLoopTest, AStrikeWhileRingingCutsTheRingingNoteNotTheNewOne)
{
    receiveAt(1, "1");
    // Step 12 gives note 0x60 - 12 = 54, while the ringing note is still 48.
    atPass(2, [&] { slotControls.setPitch(1, 12); });
    receiveAt(3, "1");
    stopAt(200);
    session.serial().receiveSerial();
    const Messages notes = withoutProgramChanges();
    // Entries 0 to 2 are the first strike and entry 3 is the second lyric at 130. The cut at 230
    // names the old note 48 and the note-on the new 54.
    EXPECT_EQ(Messages(notes.begin() + 4, notes.begin() + 6), (Messages{{230, "80 48 7F"}, {230, "90 54 64"}}));
    EXPECT_EQ(count("80 54 7F"), 1) << "the second note's release";
    EXPECT_EQ(count("80 48 7F"), 2) << "the first note's cut before it sounded, and its cut on the re-strike";
}

// A counter already past the lowered bar would never meet it: the note would ring on for ever.
TEST_F(ReceiveLoopTest, ABarLoweredBelowTheCountReleasesAtOnce)
{
    receiveAt(1, "1");
    // Pass 60 ends at 110 + 59 * 10 = 700, where the release is expected instead of at 1100.
    atPass(60, [&] { receive.passes = 30; });
    stopAt(61);
    session.serial().receiveSerial();
    EXPECT_EQ(withoutProgramChanges(), (Messages{{10, lyric(0x05)}, {110, "80 48 7F"}, {110, "90 48 64"},
                                                 {700, "80 48 7F"}} +
                                        allNotesOffAt(710)));
}

// Without the floor a pause of 0 kept a core busy and sent the program change thousands of times
// a second.
TEST_F(ReceiveLoopTest, WithThePollPauseAtZeroEveryPassStillWaitsAMillisecond)
{
    receive.poll = 0;
    stopAt(50);
    session.serial().receiveSerial();
    EXPECT_EQ(pacer.now(), 50);
    EXPECT_EQ(count("C0 00"), 50);
    EXPECT_TRUE(std::all_of(pacer.waits().begin(), pacer.waits().end(), [](int ms) { return ms == 1; }));
}

TEST_F(ReceiveLoopTest, ThePollPauseIsReadEveryPass)
{
    // The change is made at pass 2's point, before that pass pauses, so it already applies there:
    // 10, then 50 and 50.
    atPass(2, [&] { receive.poll = 50; });
    stopAt(3);
    session.serial().receiveSerial();
    EXPECT_EQ(pacer.waits(), (std::vector<int>{10, 50, 50}));
}

TEST_F(ReceiveLoopTest, ABurstIsHandledOneCharacterAPassWithNoneLost)
{
    voice.mode = VoiceMode::Drum;
    std::string burst;
    // The pattern is 11 characters long and 1000 = 90 * 11 + 10, which makes 90 F and 910 digits,
    // the number of note-ons expected below.
    for (int i = 0; i < 1000; ++i)
        burst += "1234567890F"[i % 11];
    receiveAt(1, burst);
    everyPass = [&] {
        // The burst arrives at point 1 before this check, so the loop doesn't stop at once. The
        // port is first found empty at point 1001, and that pass still reads, giving 1001 reads.
        if (device.incoming.empty())
            session.serial().stopSerialReceive();
    };
    session.serial().receiveSerial();
    EXPECT_EQ(receive.shown, burst);
    EXPECT_EQ(device.reads, 1001);
    EXPECT_EQ(count("C9 00"), 1001);
    EXPECT_EQ(count("99 48 64"), 910);
}

TEST(SlotNoteOff, IsTheNoteOnsChannelAndNoteWithVelocity7F)
{
    // The lowest byte is the status, then the note, then the velocity. In the first row 90 becomes
    // 80, 0x60 - 24 gives 48, and velocity 64 is replaced by 7F.
    const struct {
        std::uint32_t noteOnBase;
        int pitchStep;
        std::uint32_t noteOff;
    } cases[] = {
        // note-on base  step  note-off
        {0x646090, 24, 0x7F4880},
        {0x646091, 0, 0x7F6081},
        {0x646099, 60, 0x7F2489},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slotNoteOff(c.noteOnBase, c.pitchStep), c.noteOff) << toHex(c.noteOnBase, 6) << " " << c.pitchStep;
}

TEST_F(ReceiveLoopTest, APhraseSungByTheLoopReportsItsSyllablesAndItsEnd)
{
    phrases.selected = 2;
    session.phrases().registerPhrase();
    receive.sing = true;
    receiveAt(1, "B");
    // As above, five of these points belong to the three-syllable read-aloud, so the stop falls in
    // pass 3, after the phrase has ended by itself.
    stopAt(8);
    session.serial().receiveSerial();
    EXPECT_EQ(performanceObserver.whats(), (Names{"syllable 1", "syllable 2", "syllable 3", "end"}));
}

}  // namespace
}  // namespace pomelux::test
