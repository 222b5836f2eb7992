/*
 * Drives the sound commands through fake bars and a recording output, then compares the messages
 * with their times, the label texts and the reported errors. A bar that really moves calls its
 * change handler, which runs that bar's command, so a test causes messages just by setting a
 * position, and a command that moves a bar causes further messages on the way. Bar messages are
 * stamped with the current virtual time and do not advance it, while system exclusive sends and a
 * connect take 100 ms. The fixture connects first, so the tests count from time 100.
 */
#include "midi/lyric_message.h"
#include "session/port_commands.h"
#include "session/sound_commands.h"
#include "support/command_fixture.h"
#include "support/fake_settings_store.h"
#include "support/fake_sound_controls.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Message = RecordingMidiOut::Message;
using Messages = std::vector<Message>;
using Texts = std::vector<std::string>;

/// The three channels' copies of a short message, at `ms`: "B0 5B 00" gives B0, B1 and B9.
Messages onThreeChannels(double ms, const std::string& message)
{
    Messages all;
    // B0, B1 and B9 are control changes on channels 1, 2 and 10. substr(2) drops the two status
    // digits, so "B0 5E 28" leaves " 5E 28" to be put behind each status; the status in the
    // argument has no effect on the result.
    for (const char* status : {"B0", "B1", "B9"})
        all.push_back({ms, status + message.substr(2)});
    return all;
}

// Builds the expected NRPN messages: controllers 63 and 62 (hex) select the parameter and 06 sets
// its value. The value goes to whatever parameter was selected last on that channel, so the three
// stay together and in this order, and one channel is finished before the next begins.
Messages nrpnOnThreeChannels(double ms, const char* parameter, const char* value)
{
    Messages all;
    for (const char* status : {"B0", "B1", "B9"})
        for (const std::string& message : {std::string(" 63 70"), std::string(" 62 ") + parameter,
                                           std::string(" 06 ") + value})
            all.push_back({ms, status + message});
    return all;
}

// Joins expected lists in sending order. The left operand is taken by value, so appending to it
// leaves the caller's list alone.
Messages operator+(Messages a, const Messages& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// The sound commands, with each bar's change wired to its command as the window wires it, and
/// the port commands' connect, which moves the bars: connected to the first port at time 100,
/// the connect's own messages forgotten.
class SoundCommandsTest : public CommandFakes {
protected:
    void SetUp() override
    {
        // The bar moves in the tests reach SoundCommands through this handler, and so do the moves
        // made by the connect below.
        sound.onChange = [this](SoundBar bar) { commands.changeSoundBar(bar); };
        portCommands.start();
        portCommands.connectPort();
        // Forgets the messages but not the time: the connect has used 100 ms, which is why the
        // first message in a test is stamped 100 and not 0.
        midi.messages.clear();
    }

    // The fakes are declared before the two command objects that are handed them, because members
    // are constructed in this order and destroyed in the reverse one.
    FakeSoundControls sound;
    FakePortControls portList;
    FakeSettingsStore settings;
    SoundCommands commands{context, {.sound = sound}};
    PortCommands portCommands{context, {.ports = portList, .sound = sound, .settings = settings}};

    // Looks the text up with at(), so asking for a bar that never showed one fails the test
    // instead of passing as an empty label.
    std::string shown(SoundBar bar) const { return sound.shown.at(bar); }
};

// Choosing only fills the two fields; applying reads them back. The fields hold decimal text and
// the message holds bytes, so "71" and "16" go out as 47 10.
TEST_F(SoundCommandsTest, ChoosingANamedEffectFillsTheFieldsAndApplySendsThatType)
{
    const struct {
        int index;
        const char* msb;
        const char* lsb;
        const char* typeMessage;
    } cases[] = {
        // item              MSB    LSB   VariationTypeMessage
        {0 /* non */, "0", "0", "F0 43 10 4C 02 01 40 00 00 F7"},
        {27 /* T_FLANGER */, "107", "0", "F0 43 10 4C 02 01 40 6B 00 F7"},
        {80 /* AUTO PAN1 */, "71", "16", "F0 43 10 4C 02 01 40 47 10 F7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        midi.messages.clear();
        commands.chooseVariation(c.index);
        EXPECT_EQ(sound.msb, c.msb);
        EXPECT_EQ(sound.lsb, c.lsb);
        EXPECT_TRUE(midi.messages.empty()) << "choosing sends nothing";

        // The amount bar already stands at 127: it sends nothing of its own.
        const double t = pacer.now();
        commands.applyVariation();
        EXPECT_EQ(midi.messages, (Messages{{t, "B0 5E 7F"},
                                           {t, c.typeMessage},
                                           {t + 100, "F0 43 10 4C 02 01 5A 01 7F F7"},
                                           {t + 200, "B1 5E 7F"},
                                           {t + 200, "B9 5E 7F"}}));
        // Apply waits 100 ms after the type message and again after the follow-up, so the three
        // cases start at 100, 300 and 500.
        EXPECT_EQ(pacer.now(), t + 200);
    }
    EXPECT_TRUE(errors.reported.empty());
}

TEST_F(SoundCommandsTest, BlankItemsAndTypedTextsLeaveTheFieldsAlone)
{
    commands.chooseVariation(27);
    // 81 and 82 are the blank rows at the end of the effect table, and -1 is no row at all. The
    // fields must still hold what item 27 put there.
    for (int index : {81, 82, -1}) {
        commands.chooseVariation(index);
        EXPECT_EQ(sound.msb, "107") << index;
        EXPECT_EQ(sound.lsb, "0") << index;
    }
    EXPECT_TRUE(midi.messages.empty());
}

TEST_F(SoundCommandsTest, ApplyWithTheAmountBarElsewhereSendsTheBarsOwnLevelsBeforeTheLastTwo)
{
    // Moves the bar off 127 so that the apply below has a real move to make; 40 is 28 in
    // hexadecimal.
    sound.setPosition(SoundBar::EffectAmount, 40);
    EXPECT_EQ(midi.messages, onThreeChannels(100, "B0 5E 28"));
    EXPECT_EQ(shown(SoundBar::EffectAmount), "40");
    midi.messages.clear();

    sound.setVariationTexts("1", "0");
    commands.applyVariation();
    // The bar is moved to 127 after the second wait, at 300, and its own handler sends on all
    // three channels before apply sends its last two levels. B1 and B9 therefore receive the same
    // level twice.
    EXPECT_EQ(midi.messages, (Messages{{100, "B0 5E 7F"},
                                       {100, "F0 43 10 4C 02 01 40 01 00 F7"},
                                       {200, "F0 43 10 4C 02 01 5A 01 7F F7"}} +
                              onThreeChannels(300, "B0 5E 7F") + Messages{{300, "B1 5E 7F"}, {300, "B9 5E 7F"}}));
    EXPECT_EQ(sound.position(SoundBar::EffectAmount), 127);
    EXPECT_EQ(shown(SoundBar::EffectAmount), "127");
}

// A number outside 0..127 would put a byte of 80..FF into the system exclusive message, which
// ends it early on the receiver: it is refused like a text that is not an integer.
TEST_F(SoundCommandsTest, ApplyWithAFieldThatIsNotADataByteFailsAfterTheFirstLevel)
{
    sound.setPosition(SoundBar::EffectAmount, 40);
    const std::pair<const char*, const char*> cases[] = {
        {"", "0"}, {"0", ""}, {"1x", "0"}, {"200", "0"}, {"-1", "0"}, {"0", "128"}, {"127", "-5"},
    };
    // The first level leaves before the fields are read, so a refused apply still sends one
    // message. The bar would move only after the type has gone out, so its position and label stay
    // at 40.
    for (auto [msb, lsb] : cases) {
        SCOPED_TRACE(std::string(msb) + " / " + lsb);
        midi.messages.clear();
        errors.reported.clear();
        sound.setVariationTexts(msb, lsb);
        const double t = pacer.now();
        commands.applyVariation();
        EXPECT_EQ(midi.messages, (Messages{{t, "B0 5E 7F"}}));
        EXPECT_EQ(errors.reported.size(), 1u);
        EXPECT_EQ(sound.position(SoundBar::EffectAmount), 40);
        EXPECT_EQ(shown(SoundBar::EffectAmount), "40");
    }
    sound.setVariationTexts("127", "127");
    commands.applyVariation();
    // Index 2 because the list was not cleared after the last refused case: entry 0 is that case's
    // level, entry 1 is this apply's level and entry 2 is the type message.
    EXPECT_EQ(midi.messages.at(2).bytes, "F0 43 10 4C 02 01 40 7F 7F F7") << "the largest data byte goes out";
}

TEST_F(SoundCommandsTest, EachEffectBarSendsItsMessageOnThreeChannelsThenShowsItsPosition)
{
    const struct {
        SoundBar bar;
        int position;
        Messages sent;
        const char* label;
    } cases[] = {
        {SoundBar::Reverb, 100, onThreeChannels(100, "B0 5B 64"), "100"},
        {SoundBar::Chorus, 127, onThreeChannels(100, "B0 5D 7F"), "127"},
        {SoundBar::Vibrato, 1, onThreeChannels(100, "B0 01 01"), "1"},
        {SoundBar::VibratoRate, 1, nrpnOnThreeChannels(100, "04", "01"), "1"},
        {SoundBar::VibratoType, 0, nrpnOnThreeChannels(100, "03", "00"), "0"},
        {SoundBar::EffectAmount, 0, onThreeChannels(100, "B0 5E 00"), "0"},
    };
    // Each position differs from where the bar stands after the connect, such as 64 for the
    // vibrato rate and 2 for its type. A bar set to the position it already has would send
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bar));
        midi.messages.clear();
        sound.setPosition(c.bar, c.position);
        EXPECT_EQ(midi.messages, c.sent);
        EXPECT_EQ(shown(c.bar), c.label);
    }
}

TEST_F(SoundCommandsTest, RateToOneSendsTheNineMessagesInChannelOrder)
{
    sound.setPosition(SoundBar::VibratoRate, 0);  // clamps to the bar's minimum, 1
    EXPECT_THAT(midi.sent(), ElementsAre("B0 63 70", "B0 62 04", "B0 06 01", "B1 63 70", "B1 62 04", "B1 06 01",
                                         "B9 63 70", "B9 62 04", "B9 06 01"));
    EXPECT_EQ(shown(SoundBar::VibratoRate), "1");
}

TEST_F(SoundCommandsTest, VolumeIsTheBarsDistanceFromTheBottomAndShowsNothing)
{
    // The level is 127 minus the position: at 30 it is 97, which is 61 in hexadecimal.
    const std::pair<int, const char*> cases[] = {{0, "B0 07 7F"}, {127, "B0 07 00"}, {30, "B0 07 61"}};
    for (auto [position, message] : cases) {
        midi.messages.clear();
        sound.setPosition(SoundBar::Volume, position);
        EXPECT_EQ(midi.messages, onThreeChannels(100, message)) << position;
    }
    EXPECT_FALSE(sound.shown.contains(SoundBar::Volume));
}

TEST_F(SoundCommandsTest, MovingTheNumberBarZeroesTheValueForTheOldControllerThenShowsTheNewNumber)
{
    sound.typeControllerNumber("7");
    sound.setPosition(SoundBar::ControllerValue, 100);
    EXPECT_EQ(midi.messages, onThreeChannels(100, "B0 07 64"));
    EXPECT_EQ(shown(SoundBar::ControllerValue), "100");
    midi.messages.clear();

    // The value bar is set to 0 while the number field still reads 7, so the zero goes to
    // controller 7; only then does the field change to 10. In the other order the old controller
    // would be left at 100.
    sound.setPosition(SoundBar::ControllerNumber, 10);
    EXPECT_EQ(midi.messages, onThreeChannels(100, "B0 07 00"));
    EXPECT_EQ(shown(SoundBar::ControllerValue), "0");
    EXPECT_EQ(sound.controllerNumberText(), "10");
    midi.messages.clear();

    sound.setPosition(SoundBar::ControllerNumber, 11);  // the value bar already at 0
    EXPECT_TRUE(midi.messages.empty());
    EXPECT_EQ(sound.controllerNumberText(), "11");
    sound.setPosition(SoundBar::ControllerValue, 5);
    EXPECT_EQ(midi.messages, onThreeChannels(100, "B0 0B 05"));
}

// A number of 128 or more would make the message's first data byte a status byte (or spill into
// the second through the packing): it is refused like a text that is not an integer.
TEST_F(SoundCommandsTest, AControllerNumberThatIsNotADataByteFailsBeforeAnyMessage)
{
    for (const char* typed : {"", "x", "7a", "128", "255", "300", "-1"}) {
        SCOPED_TRACE(typed);
        midi.messages.clear();
        errors.reported.clear();
        sound.typeControllerNumber(typed);
        // Steps one further each time, since the command runs only when the bar really moves. The
        // refusal does not put the bar back; only the label stays behind.
        sound.setPosition(SoundBar::ControllerValue, sound.position(SoundBar::ControllerValue) + 1);
        EXPECT_TRUE(midi.messages.empty());
        EXPECT_EQ(errors.reported.size(), 1u);
        EXPECT_EQ(shown(SoundBar::ControllerValue), "0") << "the label keeps its text";
    }
    sound.typeControllerNumber("127");
    midi.messages.clear();
    // The seven refused cases have left the bar above 0, so this is a real move and sends.
    sound.setPosition(SoundBar::ControllerValue, 0);
    EXPECT_EQ(midi.messages, onThreeChannels(100, "B0 7F 00"));
}

TEST_F(SoundCommandsTest, EqTypesAndSystemMessagesEachWait100ms)
{
    commands.chooseEqType(EqType::Jazz);
    commands.chooseEqType(EqType::Flat);
    commands.sendSystemMessage(SystemMessage::GmOn);
    commands.sendSystemMessage(SystemMessage::GmOff);
    commands.sendSystemMessage(SystemMessage::XgOn);
    EXPECT_EQ(midi.messages, (Messages{{100, "F0 43 10 4C 02 40 00 01 F7"},
                                       {200, "F0 43 10 4C 02 40 00 00 F7"},
                                       {300, "F0 7E 7F 09 01 F7"},
                                       {400, "F0 7E 7F 09 02 F7"},
                                       {500, "F0 43 10 4C 00 00 7E 00 F7"}}));
    // The wait follows each send, so the fifth message is stamped 500 and the clock ends at 600.
    EXPECT_EQ(pacer.now(), 600);
}

TEST_F(SoundCommandsTest, TheResetsAreBuiltInTheSharedBufferAndLeaveItsLaterBytes)
{
    link.writeLyric(0x05);
    commands.sendSystemMessage(SystemMessage::GmOn);
    const auto buffer = link.sysExBuffer();
    // The reset is six bytes long and the lyric message nine, so the last three bytes, 00 05 F7,
    // are still those of the lyric written before it.
    EXPECT_EQ(hexBytes({buffer.begin(), buffer.begin() + kLyricMessageLength}), "F0 7E 7F 09 01 F7 00 05 F7");
    commands.chooseEqType(EqType::Rock);
    EXPECT_EQ(buffer[0], 0xF0);
    // Index 4 tells the two messages apart: GM on has 01 there and an EQ message has 02, while
    // both begin with F0.
    EXPECT_EQ(buffer[4], 0x01) << "the EQ type is built in a buffer of its own";
}

TEST_F(SoundCommandsTest, ConnectMovesTheEffectBarsBackInOrderAndEachMovedBarSendsOnThreeChannels)
{
    // Puts the bars that the connect moves away from their connect positions, and also moves three
    // that it must leave alone.
    sound.setPosition(SoundBar::Reverb, 10);
    sound.setPosition(SoundBar::Chorus, 20);
    sound.setPosition(SoundBar::Vibrato, 30);
    sound.setPosition(SoundBar::VibratoRate, 100);
    sound.setPosition(SoundBar::VibratoType, 0);
    sound.setPosition(SoundBar::Volume, 90);
    sound.setPosition(SoundBar::ControllerNumber, 3);
    sound.setPosition(SoundBar::ControllerValue, 50);
    midi.messages.clear();

    portCommands.connectPort();
    const double t = pacer.now();
    EXPECT_EQ(t, 200);
    // The connect waits first, then sends three resets on B0 alone. After that it moves the bars,
    // and their handlers send the rest, so reverb, chorus and vibrato reach B0 twice. The rate
    // returns to 64, which is 40 in hexadecimal, and the type to 2.
    EXPECT_EQ(midi.messages, (Messages{{t, "B0 5B 00"}, {t, "B0 5D 00"}, {t, "B0 01 00"}} +
                              onThreeChannels(t, "B0 5B 00") + onThreeChannels(t, "B0 5D 00") +
                              onThreeChannels(t, "B0 01 00") + nrpnOnThreeChannels(t, "04", "40") +
                              nrpnOnThreeChannels(t, "03", "02")));
    const std::pair<SoundBar, const char*> labels[] = {{SoundBar::Reverb, "0"},
                                                       {SoundBar::Chorus, "0"},
                                                       {SoundBar::Vibrato, "0"},
                                                       {SoundBar::VibratoRate, "64"},
                                                       {SoundBar::VibratoType, "2"}};
    for (auto [bar, label] : labels)
        EXPECT_EQ(shown(bar), label) << static_cast<int>(bar);
    EXPECT_EQ(sound.position(SoundBar::Volume), 90) << "volume and the controller bars keep their positions";
    EXPECT_EQ(sound.position(SoundBar::ControllerNumber), 3);
    EXPECT_EQ(sound.position(SoundBar::ControllerValue), 50);
}

TEST_F(SoundCommandsTest, ConnectSendsOnlyForTheBarsThatReallyMove)
{
    const struct {
        std::vector<std::pair<SoundBar, int>> moved;
        Messages extra;  // after the three resets, all at the connect's time
    } cases[] = {
        {{}, {}},
        {{{SoundBar::Chorus, 5}}, onThreeChannels(0, "B0 5D 00")},
        {{{SoundBar::VibratoType, 3}, {SoundBar::Reverb, 1}},
         onThreeChannels(0, "B0 5B 00") + nrpnOnThreeChannels(0, "03", "02")},
    };
    // The connect of one case leaves the bars at their connect positions, so the next case starts
    // from there. In the third case the vibrato type is moved before reverb, yet reverb is
    // expected first: the order is the connect's, not that of the moves.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved.size());
        for (auto [bar, position] : c.moved)
            sound.setPosition(bar, position);
        midi.messages.clear();
        portCommands.connectPort();
        // The zeros are only placeholders for the time. Each connect ends 100 ms later than the
        // one before, so the real time is filled in below once it is known.
        Messages expected = Messages{{0, "B0 5B 00"}, {0, "B0 5D 00"}, {0, "B0 01 00"}} + c.extra;
        for (Message& message : expected)
            message.ms = pacer.now();
        EXPECT_EQ(midi.messages, expected);
    }
}

}  // namespace
}  // namespace pomelux::test
