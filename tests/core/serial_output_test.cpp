/*
 * Checks the text written to a serial port alongside the notes of a performance. The first fixture
 * calls the note-on and note-off hooks directly, with a clock that stands still, to pin down the
 * bytes, the time allowed for a write, and when the port is opened. The second runs whole
 * performances through a session and checks at what time the writes fall, that the port and its
 * lamp are closed and out at the end, and what happens when a hook fails. Note-on and note-off go
 * through the same steps: tick box, text, opening if closed, write.
 */
#include "bank/phrase_bank.h"
#include "serial/serial_output.h"
#include "support/fake_serial_controls.h"
#include "support/fake_serial_port.h"
#include "support/serial_session_fixture.h"
#include "util/integer_text.h"

#include <gmock/gmock.h>

#include <optional>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Write = FakeSerialPort::Write;
using Texts = std::vector<std::string>;

class SerialOutputHooks : public ::testing::Test {
protected:
    // The fake port reads this through its clock, so writes are stamped 0 unless a test moves it.
    double now = 0;
    FakeSerialPort port{[this] { return now; }};
    FakeSerialOutputControls controls;
    // Declared last because it is built from the port and the controls. The tests change the
    // controls after this, so the hooks have to read them at the time of the call.
    SerialOutput output{port, controls};
};

TEST_F(SerialOutputHooks, EachFormatWritesItsTextAtNoteOnAndNoteOff)
{
    const struct {
        const char* what;
        SerialFormat format;
        bool type1Lf;
        bool type2Lf;
        const char* noteOn;
        const char* noteOff;
        int pitchStep;
        // TYPE1 writes 60 minus the pitch step in decimal, one ASCII byte a digit: step 24 gives
        // "36", so 33 36, and step 60 gives "0", so 30. It writes nothing at note-off. TYPE2
        // writes the byte in the matching field, where "ff" and the single digit "7" are accepted
        // too.
        Texts written;  // the note-on's write, then the note-off's if any
    } cases[] = {
        // what                          format              +LF1   +LF2   Edit25 Edit26 step  written
        {"TYPE1 C4", SerialFormat::Type1, false, false, "48", "4C", 24, {"33 36"}},
        {"TYPE1 C1", SerialFormat::Type1, false, false, "48", "4C", 60, {"30"}},
        {"TYPE1 C6", SerialFormat::Type1, false, false, "48", "4C", 0, {"36 30"}},
        {"TYPE1 +LF", SerialFormat::Type1, true, false, "48", "4C", 24, {"33 36 0A"}},
        {"TYPE1 ignores TYPE2's +LF", SerialFormat::Type1, false, true, "48", "4C", 24, {"33 36"}},
        {"TYPE2", SerialFormat::Type2, false, false, "41", "42", 24, {"41", "42"}},
        {"TYPE2 +LF, start values", SerialFormat::Type2, false, true, "48", "4C", 24, {"48 0A", "4C 0A"}},
        {"TYPE2 0A +LF", SerialFormat::Type2, false, true, "0A", "0A", 24, {"0A 0A", "0A 0A"}},
        {"TYPE2 ignores TYPE1's +LF", SerialFormat::Type2, true, false, "ff", "7", 60, {"FF", "07"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        port.writes.clear();
        // Puts the controls back to their start values, so that a case does not inherit the one
        // before.
        controls = {};
        controls.ticked = true;
        controls.serialFormat = c.format;
        controls.type1Lf = c.type1Lf;
        controls.type2Lf = c.type2Lf;
        controls.noteOn = c.noteOn;
        controls.noteOff = c.noteOff;
        output.SerialNoteOn(c.pitchStep, true);
        output.SerialNoteOff();
        EXPECT_EQ(port.written(), c.written);
    }
}

TEST_F(SerialOutputHooks, AWriteMayTakeASecondAndATenthOfASecondAByte)
{
    controls.ticked = true;
    controls.type1Lf = true;
    output.SerialNoteOn(24, true);
    controls.serialFormat = SerialFormat::Type2;
    controls.type2Lf = false;
    output.SerialNoteOff();
    // The limit is 1000 ms plus 100 ms a byte, with the line feed counted: three bytes give 1300
    // and one gives 1100.
    EXPECT_THAT(port.writes, ElementsAre(Write{0, "33 36 0A", 1300}, Write{0, "4C", 1100}));
}

TEST_F(SerialOutputHooks, UntickedWritesNothingAndNeverOpensThePort)
{
    for (SerialFormat format : {SerialFormat::Type1, SerialFormat::Type2}) {
        controls.serialFormat = format;
        output.SerialNoteOn(24, true);
        output.SerialNoteOff();
    }
    EXPECT_TRUE(port.writes.empty());
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(SerialOutputHooks, AByteFieldThatIsNotHexadecimalFailsBeforeThePortIsTouched)
{
    controls.ticked = true;
    controls.serialFormat = SerialFormat::Type2;
    // Empty, a letter beyond F, a trailing blank, a sign and a $ prefix: the field must be
    // hexadecimal digits and nothing else.
    for (const char* text : {"", "G1", "4 ", "-1", "$4"}) {
        SCOPED_TRACE(text);
        controls.noteOn = text;
        EXPECT_THROW(output.SerialNoteOn(24, true), ConversionError);
        // The good value goes back before the other field is spoiled, so the second failure can
        // come only from the note-off field.
        controls.noteOn = "48";
        controls.noteOff = text;
        EXPECT_THROW(output.SerialNoteOff(), ConversionError);
        controls.noteOff = "4C";
    }
    // The text is converted before the port is opened, so a bad field leaves no port open behind
    // it.
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(port.writes.empty());
}

// A closed port is opened before any write, not only at a pass's first syllable: the output box
// ticked in the middle of a read-aloud takes effect instead of failing the write.
TEST_F(SerialOutputHooks, AClosedPortIsOpenedBeforeEveryWriteAndAnOpenOneIsLeftAsItIs)
{
    controls.ticked = true;
    controls.serialFormat = SerialFormat::Type2;
    // The flag is false here and the closed port is opened all the same.
    output.SerialNoteOn(24, false);
    output.SerialNoteOff();
    output.SerialNoteOn(24, true);
    EXPECT_THAT(port.calls, ElementsAre("open"));
    output.closePort();
    // Closing a closed port does nothing: the calls below show a single "close". The note-off
    // after it then opens the port again.
    output.closePort();
    output.SerialNoteOff();
    EXPECT_THAT(port.calls, ElementsAre("open", "close", "open"));
    EXPECT_THAT(port.written(), ElementsAre("48 0A", "4C 0A", "48 0A", "4C 0A"));
}

TEST_F(SerialOutputHooks, APortThatCannotOpenOrWriteFailsTheHook)
{
    controls.ticked = true;
    port.openFails = true;
    EXPECT_THROW(output.SerialNoteOn(24, true), SerialError);
    port.openFails = false;
    // The port now opens and it is the write that fails, so both places where the device can
    // refuse are covered.
    port.writeFails = true;
    EXPECT_THROW(output.SerialNoteOn(24, true), SerialError);
    EXPECT_TRUE(port.writes.empty());
}

// The hooks at their places in the performances, as the window has them.
class SerialOutputDuringPerformances : public SerialSessionTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the syllables are entered through what it
        // provides.
        SerialSessionTest::SetUp();
        for (auto [syllable, code] : {std::pair{"か", 0x05}, {"さ", 0x15}, {"ら", 0x6F}})
            enter(syllable, static_cast<std::uint8_t>(code));
        output.ticked = true;
        output.serialFormat = SerialFormat::Type2;
    }
};

TEST_F(SerialOutputDuringPerformances, ThreeSyllablesWriteSixTextsAlternatingAndThePortClosesAfter)
{
    session.performances().readAloud();
    // A syllable's note starts 100 ms after its lyric and ends 480 ms later; 580 ms a syllable.
    EXPECT_THAT(device.writes, ElementsAre(Write{100, "48 0A", 1200}, Write{580, "4C 0A", 1200},
                                           Write{680, "48 0A", 1200}, Write{1160, "4C 0A", 1200},
                                           Write{1260, "48 0A", 1200}, Write{1740, "4C 0A", 1200}));
    EXPECT_THAT(device.calls, ElementsAre("open", "close"));
    EXPECT_THAT(lamp.told, ElementsAre(true, false));
    EXPECT_TRUE(errors.reported.empty());
}

TEST_F(SerialOutputDuringPerformances, UntickedThePerformanceNeverOpensThePort)
{
    output.ticked = false;
    session.performances().readAloud();
    EXPECT_TRUE(device.writes.empty());
    EXPECT_TRUE(device.calls.empty());
    EXPECT_FALSE(lamp.lit);
}

TEST_F(SerialOutputDuringPerformances, TickedMidPassTheNextSyllableOpensThePortAndWrites)
{
    output.ticked = false;
    output.serialFormat = SerialFormat::Type1;
    slotControls.setPitch(3, 60);
    // Syllable 1 would have written at 100 ms, but the box is still unticked then. The first write
    // is syllable 2's at 680, and syllable 3, lowered to step 60, writes the single byte 30.
    pacer.at(1, [&] { output.ticked = true; });  // after syllable 1's gap
    session.performances().readAloud();
    EXPECT_TRUE(errors.reported.empty());
    EXPECT_THAT(device.writes, ElementsAre(Write{680, "33 36", 1200}, Write{1260, "30", 1100}));
    EXPECT_THAT(device.calls, ElementsAre("open", "close"));
}

TEST_F(SerialOutputDuringPerformances, RepeatedPassesKeepThePortOpenUntilTheEnd)
{
    output.serialFormat = SerialFormat::Type1;
    performance.repeatTicked = true;
    // Unticking in the second pass lets that pass finish, so there are two passes of three
    // syllables with one TYPE1 write each, six in all. One open and one close show that the port
    // is not closed between passes.
    pacer.at(6, [&] { performance.repeatTicked = false; });  // during the second pass
    session.performances().readAloud();
    EXPECT_EQ(device.writes.size(), 6u);
    EXPECT_THAT(device.calls, ElementsAre("open", "close"));
}

TEST_F(SerialOutputDuringPerformances, AFailingPortEndsThePerformanceWithItsButtonsBackAndThePortClosed)
{
    const struct {
        const char* what;
        bool openFails;
        bool writeFails;
        const char* noteOn;
        std::size_t sent;  // MIDI messages before the failure ended it
    } cases[] = {
        // what                 open   write  Edit25 MIDI
        {"port cannot open", true, false, "48", 1},
        {"write fails", false, true, "48", 1},
        {"Edit25 not hex", false, false, "4G", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        midi.messages.clear();
        errors.reported.clear();
        device.openFails = c.openFails;
        device.writeFails = c.writeFails;
        output.noteOn = c.noteOn;
        // Starts as true, and the optional below starts empty, so the checks fail if the report
        // never comes.
        bool lampAtReport = true;
        std::optional<LockedButtons> lockedAtReport;
        // Taken at the moment of the report: looking after readAloud() returns could not tell
        // whether the lamp and the buttons were put right before the user was told.
        errors.snapshot = [&] {
            lampAtReport = lamp.lit;
            lockedAtReport = buttons.locked();
        };
        session.performances().readAloud();
        EXPECT_EQ(errors.reported.size(), 1u);
        EXPECT_FALSE(lampAtReport);
        EXPECT_FALSE(device.isOpen());
        EXPECT_EQ(lockedAtReport, LockedButtons{});
        EXPECT_EQ(midi.messages.size(), c.sent) << "the lyric, and nothing after the failed hook";
    }
}

TEST_F(SerialOutputDuringPerformances, ContinuousReadingMirrorsEveryStoredSyllable)
{
    // Stores the three entered syllables as phrase 2, which the continuous reading then performs.
    // TYPE1 gives one write a syllable.
    phrases.selected = 2;
    session.phrases().registerPhrase();
    output.serialFormat = SerialFormat::Type1;
    output.type1Lf = true;
    session.performances().readContinuously();
    EXPECT_THAT(device.written(), ElementsAre("33 36 0A", "33 36 0A", "33 36 0A"));
    EXPECT_THAT(device.calls, ElementsAre("open", "close"));
}

TEST_F(SerialOutputDuringPerformances, TheReadAloudRunByNameWritesNothing)
{
    // The output box is ticked by SetUp, so it is the run by name that keeps the serial port out
    // of this.
    session.InvokeByName("miku_1");
    EXPECT_TRUE(device.writes.empty());
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(SerialOutputDuringPerformances, DestroyingTheSessionClosesThePort)
{
    {
        Session other(midi, pacer, views(nullptr, &serialOutput, &linkedPort));
        // Opened by hand with no performance running, so the close seen below can come only from
        // the session's destructor.
        linkedPort.open();
    }
    EXPECT_THAT(device.calls, ElementsAre("open", "close"));
    EXPECT_FALSE(lamp.lit);
}

}  // namespace
}  // namespace pomelux::test
