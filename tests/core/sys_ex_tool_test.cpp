/*
 * Tests a tool that wraps MIDI messages in a system exclusive command with a fixed header and four
 * bytes of its own. Converting reads the hexadecimal fields, arms a program change or note-on
 * command and shows its text; sound and mute then send what is armed, and the direct command sends
 * the argument fields as they stand. Armed commands outlive a later failed conversion, so the
 * order of calls matters. The output stamps messages from a virtual clock, which each send
 * advances by 100 ms, and logs port calls in a separate list.
 */
#include "support/fake_sys_ex_tool_fields.h"
#include "support/recording_midi_out.h"
#include "support/virtual_pacer.h"
#include "tools/sys_ex_tool.h"
#include "util/integer_text.h"

#include <gtest/gtest.h>

namespace pomelux::test {
namespace {

using Message = RecordingMidiOut::Message;

// One message, its packed form and the full command text, so that a single row checks both the
// packing and the text built from it.
struct PackCase {
    std::uint8_t status, data1, data2;
    PackedBytes packed;
    const char* text;
};

// status data1 data2  packed                   result text
const PackCase kPackCases[] = {
    {0xC0, 0x00, 0x05, {0x06, 0x00, 0x00, 0x05}, "F0 43 79 09 11 0D 06 00 00 05 F7"},
    {0xC3, 0x00, 0x7F, {0x06, 0x0C, 0x00, 0x7F}, "F0 43 79 09 11 0D 06 0C 00 7F F7"},
    {0x90, 0x3C, 0x64, {0x04, 0x40, 0x78, 0x64}, "F0 43 79 09 11 0D 04 40 78 64 F7"},
    {0x99, 0x31, 0x7F, {0x04, 0x64, 0x62, 0x7F}, "F0 43 79 09 11 0D 04 64 62 7F F7"},
    {0xFF, 0xFF, 0x7F, {0x07, 0x7F, 0x7E, 0x7F}, "F0 43 79 09 11 0D 07 7F 7E 7F F7"},
};

// The three bytes are read as one 24-bit number and cut into groups of seven bits from the low
// end, because a byte inside a system exclusive message must stay below 80. For 90 3C 64, the top
// three bits of 90 give 04; its low five bits and the top two of 3C give 40; the low six of 3C and
// the top bit of 64 give 78; the rest is 64.
TEST(PackedMidiCommand, PacksTheMessageIntoFourSevenBitBytes)
{
    for (const PackCase& c : kPackCases) {
        EXPECT_EQ(packMidiMessage(c.status, c.data1, c.data2), c.packed) << c.text;
        EXPECT_EQ(resultText(PackedMidiCommand(c.packed)), c.text);
    }
}

class SysExToolTest : public ::testing::Test {
protected:
    // Opening the port is logged as a port call too, which is why the tests that check portCalls
    // clear the list first.
    SysExToolTest() { out.open(0); }

    void set(ToolField field, const char* text) { fields.texts[field] = text; }
    void setProgramChange(const char* s, const char* d1, const char* d2)
    {
        set(ToolField::ProgramStatus, s);
        set(ToolField::ProgramMiddle, d1);
        set(ToolField::ProgramNumber, d2);
    }
    void setNoteOn(const char* s, const char* d1, const char* d2)
    {
        set(ToolField::NoteStatus, s);
        set(ToolField::NoteNumber, d1);
        set(ToolField::NoteVelocity, d2);
    }
    std::string shown(ToolField field) const { return fields.text(field); }

    // The order matters: the output's lambda reads the pacer, and the tool is handed all three
    // objects, so it is built last and destroyed first.
    VirtualPacer pacer;
    RecordingMidiOut out{[this] { return pacer.now(); }};
    FakeSysExToolFields fields;
    SysExTool tool{out, pacer, fields};
};

TEST_F(SysExToolTest, SendWithTheInitialFieldsSendsTheTestPhraseCommandAndWaits)
{
    tool.sendDirectCommand();
    tool.sendDirectCommand();
    // The wait comes after the send, so the first message is stamped 0 and the clock ends at 200.
    EXPECT_EQ(out.messages, (std::vector<Message>{{0, "F0 43 79 09 11 0D 0A 48 00 7F F7"},
                                                  {100, "F0 43 79 09 11 0D 0A 48 00 7F F7"}}));
    EXPECT_EQ(pacer.now(), 200);
}

// A byte from 80 up would end the system exclusive early on the module.
TEST_F(SysExToolTest, SendReadsFieldsAsHexadecimalAndRefusesWhatIsNotASevenBitByte)
{
    struct Case {
        const char* argument;
        const char* sent;  // nullptr: refused, nothing sent
    };
    // argument  sent
    const Case cases[] = {
        {"7", "F0 43 79 09 11 0D 07 48 00 7F F7"},
        {"7f", "F0 43 79 09 11 0D 7F 48 00 7F F7"},
        {"FF", nullptr},
        {"80", nullptr},
        {"", nullptr},
        {"G1", nullptr},
        {"-1", nullptr},
    };
    // Argument1 is the first byte after the header; the other three keep their initial 48 00 7F. A
    // refusal throws before anything is sent, so there is no partial command.
    for (const Case& c : cases) {
        out.messages.clear();
        set(ToolField::Argument1, c.argument);
        if (c.sent) {
            tool.sendDirectCommand();
            EXPECT_EQ(out.sent(), std::vector<std::string>{c.sent}) << c.argument;
        } else {
            EXPECT_THROW(tool.sendDirectCommand(), ConversionError) << c.argument;
            EXPECT_TRUE(out.messages.empty()) << c.argument;
        }
    }
}

TEST_F(SysExToolTest, ConversionsAcceptOnlyTheirOwnMessages)
{
    struct Case {
        bool noteOn;
        const char *s, *d1, *d2;
        bool accepted;
    };
    // note-on s     d1    d2    accepted
    const Case cases[] = {
        {false, "C0", "00", "05", true},
        {false, "CF", "00", "7F", true},
        {false, "C0", "01", "05", false},
        {false, "B0", "00", "05", false},
        {false, "D0", "00", "05", false},
        {false, "C0", "00", "80", false},
        {true, "90", "3C", "64", true},
        {true, "9F", "7F", "7F", true},
        {true, "80", "3C", "40", false},
        {true, "A0", "3C", "40", false},
        {true, "90", "80", "40", false},
        {true, "90", "3C", "FF", false},
    };
    // Program changes need a status of C0 to CF and a middle byte of 00, note-ons a status of 90
    // to 9F, and the remaining bytes must be below 80. A readable value that breaks these rules is
    // turned down without an exception, unlike the unreadable text in the next test.
    for (const Case& c : cases) {
        // A new tool for each case, since a command armed by an accepted row would still be armed
        // in the next one.
        FakeSysExToolFields blank;
        SysExTool fresh(out, pacer, blank);
        blank.texts[c.noteOn ? ToolField::NoteStatus : ToolField::ProgramStatus] = c.s;
        blank.texts[c.noteOn ? ToolField::NoteNumber : ToolField::ProgramMiddle] = c.d1;
        blank.texts[c.noteOn ? ToolField::NoteVelocity : ToolField::ProgramNumber] = c.d2;
        // A marker text shows that a refused conversion leaves the result field as it was, rather
        // than clearing it.
        blank.texts[ToolField::ProgramResult] = "before";
        blank.texts[ToolField::NoteResult] = "before";
        c.noteOn ? fresh.convertNoteOn() : fresh.convertProgramChange();
        const ToolCommand& armed = c.noteOn ? fresh.noteOnCommand() : fresh.programChangeCommand();
        EXPECT_EQ(isArmed(armed), c.accepted) << c.s << " " << c.d1 << " " << c.d2;
        const std::string text = blank.text(c.noteOn ? ToolField::NoteResult : ToolField::ProgramResult);
        EXPECT_EQ(text == "before", !c.accepted) << c.s << " " << c.d1 << " " << c.d2;
    }
    EXPECT_TRUE(out.messages.empty()) << "a conversion sends nothing";
}

TEST_F(SysExToolTest, ConversionOfAnUnreadableFieldChangesNothing)
{
    setNoteOn("90", "3C", "64");
    tool.convertNoteOn();
    // The velocity 10 is readable, but the note number is not. Sound must still send 64, so no
    // field's value may be taken over until all of them have been read.
    setNoteOn("90", "zz", "10");
    EXPECT_THROW(tool.convertNoteOn(), ConversionError);
    EXPECT_EQ(shown(ToolField::NoteResult), "F0 43 79 09 11 0D 04 40 78 64 F7");
    tool.sound();
    EXPECT_EQ(out.sent(), std::vector<std::string>{"F0 43 79 09 11 0D 04 40 78 64 F7"}) << "velocity 64 kept";
}

TEST_F(SysExToolTest, SoundSendsTheArmedProgramChangeThenTheNoteOnEachWithItsWait)
{
    setProgramChange("C0", "00", "05");
    tool.convertProgramChange();
    setNoteOn("90", "3C", "64");
    tool.convertNoteOn();
    tool.sound();
    // The program change goes first, so that the note is played with the new program.
    EXPECT_EQ(out.messages, (std::vector<Message>{{0, "F0 43 79 09 11 0D 06 00 00 05 F7"},
                                                  {100, "F0 43 79 09 11 0D 04 40 78 64 F7"}}));
    EXPECT_EQ(shown(ToolField::ProgramResult), "F0 43 79 09 11 0D 06 00 00 05 F7");
}

TEST_F(SysExToolTest, MuteSendsVelocityZeroAndSoundRestoresTheVelocity)
{
    setNoteOn("90", "3C", "64");
    tool.convertNoteOn();
    // Velocity is the last of the four packed bytes, so muting turns 64 into 00 and leaves 04 40
    // 78 as they are. A note-on with velocity 0 acts as a note-off in MIDI. The converted velocity
    // is kept aside, which lets sound restore it without another conversion.
    tool.mute();
    EXPECT_EQ(shown(ToolField::NoteResult), "F0 43 79 09 11 0D 04 40 78 00 F7");
    tool.sound();
    EXPECT_EQ(shown(ToolField::NoteResult), "F0 43 79 09 11 0D 04 40 78 64 F7");
    EXPECT_EQ(out.messages, (std::vector<Message>{{0, "F0 43 79 09 11 0D 04 40 78 00 F7"},
                                                  {100, "F0 43 79 09 11 0D 04 40 78 64 F7"}}));
}

TEST_F(SysExToolTest, NothingArmedSendsNothing)
{
    tool.sound();
    tool.mute();
    EXPECT_TRUE(out.messages.empty());
    // With nothing armed there is no wait either, so the clock stays at 0.
    EXPECT_EQ(pacer.now(), 0);
}

TEST_F(SysExToolTest, TextClearDisarmsTheNoteOnButKeepsTheProgramChange)
{
    setProgramChange("C3", "00", "7F");
    tool.convertProgramChange();
    setNoteOn("99", "31", "7F");
    tool.convertNoteOn();
    tool.clearTexts();
    EXPECT_EQ(shown(ToolField::ProgramResult), "");
    EXPECT_EQ(shown(ToolField::NoteResult), "");
    // Both result texts are empty now, but the program change is still armed and goes out. The
    // note-on is gone, so sound sends one message and mute adds none.
    tool.sound();
    tool.mute();
    EXPECT_EQ(out.sent(), std::vector<std::string>{"F0 43 79 09 11 0D 06 0C 00 7F F7"});
}

TEST_F(SysExToolTest, ResetResetsTheOutputAroundXgSystemOnThenSendsTheEmptyCommand)
{
    out.portCalls.clear();
    tool.resetModule();
    EXPECT_EQ(out.portCalls, (std::vector<std::string>{"reset", "reset"}));
    // The first message has the same bytes as SystemMessage::XgOn; the second is the tool's own
    // command with all four bytes zero. Each is followed by its wait, which brings the clock to
    // 200.
    EXPECT_EQ(out.messages, (std::vector<Message>{{0, "F0 43 10 4C 00 00 7E 00 F7"},
                                                  {100, "F0 43 79 09 11 0D 00 00 00 00 F7"}}));
    EXPECT_EQ(pacer.now(), 200);
}

TEST_F(SysExToolTest, ConnectOpensTheChosenPortAfterResettingAndClosing)
{
    out.portCalls.clear();
    tool.connectPort();
    tool.choosePort(1);
    tool.connectPort();
    tool.choosePort(-1);
    tool.connectPort();
    tool.closePort();
    // Choosing a port logs nothing; the next connect uses the choice, and before any choice it
    // opens port 0. Each connect logs reset, close and open, and -1 is passed on to open
    // unchanged. The final reset and close come from closePort.
    EXPECT_EQ(out.portCalls, (std::vector<std::string>{"reset", "close", "open 0", "reset", "close", "open 1", "reset",
                                                       "close", "open -1", "reset", "close"}));
    EXPECT_FALSE(out.isOpen);
}

}  // namespace
}  // namespace pomelux::test
