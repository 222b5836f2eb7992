/*
 * Drives a whole Session through fake ports, views, clock and settings, and checks what the user
 * would see and what would be sent. The first half is about the MIDI port list, connecting, and
 * how the choice follows a port's name while devices come and go. The rest covers button locks,
 * failures, runs by name, quitting, typed lyrics and polling. Performances run inside the call
 * that starts them, so tests act in the middle of one through the pacer's hooks, and catch the
 * state at a failure through the error view's snapshot. The order of the calls matters, since a
 * session keeps its choice and score between them.
 */
#include "score/kana_table.h"
#include "support/session_fixture.h"

#include <gmock/gmock.h>

#include <optional>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Message = RecordingMidiOut::Message;
using Names = std::vector<std::string>;

using enum LockedButton;
// StopReadAloud is left out, as it must stay usable while the read-aloud runs. The buttons that
// would start another loop or change the MIDI port are locked.
const LockedButtons kReadAloudLocks{ReadAloud, ContinuousReading, StopContinuousReading, Connect, Disconnect,
                                    SerialReceive, StopSerialReceive};
// The counterpart for continuous reading: here StopContinuousReading is the one left usable, and
// StopReadAloud is locked.
const LockedButtons kContinuousLocks{ReadAloud, StopReadAloud, ContinuousReading, Connect, Disconnect, SerialReceive,
                                     StopSerialReceive};

// The result of the lookup is dereferenced unchecked, so the button number must be one that has a
// kana.
void press(Session& session, int button) { session.score().pressKana(*kanaByButton(button)); }

// The port list as the window shows it: the devices, then the virtual port.
std::vector<std::string> listed(std::vector<std::string> devices)
{
    devices.emplace_back(kVirtualPortItem);
    return devices;
}

TEST_F(SessionTest, StartListsThePortsAndTakesTheReadingModeFromItsBox)
{
    for (bool ticked : {true, false}) {
        kana.readingMode = ticked;
        // The same session is started twice. The port list compared below must hold each port
        // once, so a start fills the list afresh and does not add to it.
        session.start();
        EXPECT_EQ(session.state().ReadingMode, ticked);
    }
    EXPECT_EQ(ports.shown, listed(midi.ports));
    EXPECT_EQ(phrases.list, "");
    EXPECT_EQ(session.state().NoteOnBase, 0x644890u);
    EXPECT_TRUE(midi.portCalls.empty()) << "no port opens at start";
}

TEST_F(SessionTest, ConnectOpensTheChosenPortAndZeroesItsEffectsAfterItSettled)
{
    session.ports().connectPort();  // nothing chosen yet: the first port
    EXPECT_THAT(midi.portCalls, ElementsAre("reset", "close", "open 0"));
    // Control changes 5B, 5D and 01 (reverb, chorus and modulation) are set to 0. Their stamp of
    // 100 shows the wait between opening the port and sending to it.
    EXPECT_EQ(midi.messages, (std::vector<Message>{{100, "B0 5B 00"}, {100, "B0 5D 00"}, {100, "B0 01 00"}}));

    midi.portCalls.clear();
    session.ports().choosePort(-1);  // nothing selected: the virtual port
    session.ports().connectPort();
    EXPECT_THAT(midi.portCalls, ElementsAre("reset", "close", "open -1"));
}

// A port that cannot be opened says why (the built-in module without audio output has words of
// its own, every other port "接続できません"); nothing else of the connect happens: no effect is
// zeroed, no bar moves, and what is sent later goes nowhere.
TEST_F(SessionTest, AConnectThatCannotOpenSaysSoAndChangesNothingElse)
{
    const struct {
        // A failure that brings its own words has them shown as they are. One with just a cause
        // gets the general message, and the cause goes to the log in both cases.
        OpenFailure failure;
        const char* shown;
    } cases[] = {
        // failure                                                  shown
        {{"音声出力を開けません", "Pomelux 内蔵音源: no audio output"}, "音声出力を開けません"},
        {{.cause = "PomeluxRecorder:in: jack_connect failed (-1)"}, "接続できません"},
    };
    for (const auto& c : cases) {
        midi.failingOpens = c.failure;
        // Set away from 0, so that a connect which wrongly went on to reset the bars would show.
        sound.setPosition(SoundBar::Reverb, 50);
        errors.texts.clear();
        errors.reported.clear();
        midi.messages.clear();
        session.ports().connectPort();
        EXPECT_THAT(errors.texts, ElementsAre(c.shown));
        EXPECT_THAT(errors.reported, ElementsAre(c.failure.cause)) << "the cause goes to stderr";
        EXPECT_EQ(sound.position(SoundBar::Reverb), 50) << "the bars stay where they were";
        press(session, 6);
        EXPECT_TRUE(midi.messages.empty());
        EXPECT_EQ(errors.texts.size(), 1u) << "later sends are harmless";
    }

    // The fake opens again, and the same session must connect without a restart. The bar at 0
    // shows that the full connect ran this time.
    midi.failingOpens.reset();
    session.ports().connectPort();
    EXPECT_EQ(errors.texts.size(), 1u) << "a connect that opens reports nothing";
    EXPECT_TRUE(midi.isOpen);
    EXPECT_EQ(sound.position(SoundBar::Reverb), 0);
}

// The choice is the port's name: ports that come and go before or after it do not move it, and
// while it is gone the list says so and a connect opens nothing else in its place.
TEST_F(SessionTest, TheChosenPortStaysChosenByNameWhileTheListChanges)
{
    const struct {
        const char* change;
        std::vector<std::string> devices;
        int selected;          // the item the list shows chosen, −1 none
        const char* opened;    // what 接続 opens then, or nullptr when it refuses
    } steps[] = {
        // change             devices now                                           selected  opened
        {"as chosen", {"FLUID Synth:in", "Midi Through Port-0"}, 1, "open 1"},
        {"one added before", {"PomeluxRecorder:in", "FLUID Synth:in", "Midi Through Port-0"}, 2, "open 2"},
        {"one added after", {"PomeluxRecorder:in", "FLUID Synth:in", "Midi Through Port-0", "Synth:in"}, 2,
         "open 2"},
        {"the chosen port gone", {"PomeluxRecorder:in", "FLUID Synth:in"}, -1, nullptr},
        {"the list emptied", {}, -1, nullptr},
        {"the chosen port back", {"Midi Through Port-0"}, 0, "open 0"},
    };
    midi.ports = steps[0].devices;
    session.ports().refreshPorts();
    // Item 1 is "Midi Through Port-0", and this is the one choice made in the test. Both rounds of
    // steps below have to follow it by name.
    session.ports().choosePort(1);
    // By 更新 and by the poll (no NSX-39 comes to be chosen for the user in between).
    for (const bool byPoll : {false, true}) {
        for (const auto& step : steps) {
            midi.ports = step.devices;
            if (byPoll)
                session.ports().pollPorts();
            else
                session.ports().refreshPorts();
            EXPECT_EQ(ports.shown, listed(step.devices)) << step.change;
            EXPECT_EQ(ports.selected, step.selected) << step.change;
            // The name of the chosen port is handed to the view while the port is not listed, and
            // is empty again as soon as it is back.
            EXPECT_EQ(ports.missing, step.opened ? "" : "Midi Through Port-0") << step.change;
            midi.portCalls.clear();
            errors.texts.clear();
            session.ports().connectPort();
            if (step.opened) {
                EXPECT_EQ(midi.portCalls.back(), step.opened) << step.change;
                EXPECT_TRUE(errors.texts.empty()) << step.change;
            } else {
                EXPECT_TRUE(midi.portCalls.empty()) << step.change << ": refused before anything closed";
                EXPECT_THAT(errors.texts, ElementsAre("接続できません")) << step.change;
            }
            // Each step starts unconnected. After a refused connect nothing is open, and the call
            // must be harmless then too.
            session.ports().disconnectPort();
        }
    }
}

// Without a choice, 接続 opens the port the list shows first, and the list then shows it chosen.
TEST_F(SessionTest, ConnectWithoutAChoiceOpensTheFirstPortAsShown)
{
    midi.ports = {"PomeluxRecorder:in", "Pomelux 内蔵音源"};
    Session fresh{midi, pacer, views()};
    fresh.start();
    EXPECT_EQ(ports.selected, -1) << "no NSX-39 to pre-select";
    // A port is put in front after the start. Without a choice the connect takes what is first
    // now, "Synth:in", not what was first when the session started.
    midi.ports = {"Synth:in", "PomeluxRecorder:in", "Pomelux 内蔵音源"};
    fresh.ports().pollPorts();
    fresh.ports().connectPort();
    EXPECT_EQ(midi.portCalls.back(), "open 0");
    EXPECT_EQ(ports.selected, 0);
    // "Synth:in" moves from item 0 to item 2, and the selection goes with it: connecting made it a
    // choice by name.
    midi.ports = {"PomeluxRecorder:in", "Pomelux 内蔵音源", "Synth:in"};
    fresh.ports().pollPorts();
    EXPECT_EQ(ports.selected, 2) << "what it opened is the choice from then on";
}

// A port that goes while connected (a server shut down, a device unplugged) is closed and
// reported once, at the next look at the ports; never in the middle of a performance.
TEST_F(SessionTest, AConnectionThatHasGoneIsReportedOnceAndClosed)
{
    session.ports().connectPort();
    press(session, 6);
    pacer.atEveryPoint([&](int) {
        // The connection is lost and polled for while the read-aloud is running. The poll has to
        // leave it alone then and pick it up later.
        midi.lost = true;
        session.ports().pollPorts();
    });
    session.performances().readAloud();
    EXPECT_TRUE(errors.texts.empty()) << "not during the loop";
    // An empty function takes the hook away, so the next poll happens outside a loop.
    pacer.atEveryPoint({});
    midi.portCalls.clear();
    session.ports().pollPorts();
    EXPECT_THAT(errors.texts, ElementsAre("MIDIポートとの接続が切れました"));
    EXPECT_THAT(midi.portCalls, ElementsAre("reset", "close"));
    // The fake still says the connection is lost, but the session has closed it, so neither a poll
    // nor a refresh reports it again.
    session.ports().pollPorts();
    session.ports().refreshPorts();
    EXPECT_EQ(errors.texts.size(), 1u) << "said once";

    session.ports().connectPort();
    EXPECT_TRUE(midi.isOpen) << "a new connect works as before";
}

// Item k stays device k; the item after the devices opens the virtual output, however many
// devices the list holds at the time.
TEST_F(SessionTest, TheVirtualPortIsTheListsLastItemAndOpensDeviceMinusOne)
{
    const struct {
        std::vector<std::string> devices;
        int item;
        const char* opened;
    } cases[] = {
        // devices                                  item  opened
        {{"NSX-39 MIDI 1", "Midi Through Port-0"}, 2, "open -1"},
        {{"NSX-39 MIDI 1", "Midi Through Port-0"}, 1, "open 1"},
        {{"Other", "NSX-39 MIDI 1", "Third"}, 3, "open -1"},
        {{"Other", "NSX-39 MIDI 1", "Third"}, 2, "open 2"},
        {{}, 0, "open -1"},
    };
    // With n devices, items 0 to n-1 open the device of that number and item n opens -1. With no
    // devices, item 0 is already the virtual port.
    for (const auto& c : cases) {
        midi.ports = c.devices;
        session.ports().refreshPorts();
        EXPECT_EQ(ports.shown, listed(c.devices));
        session.ports().choosePort(c.item);
        session.ports().connectPort();
        EXPECT_EQ(midi.portCalls.back(), c.opened) << "item " << c.item << " of " << c.devices.size() + 1;
    }
    midi.ports = {"Other", "NSX-39 MIDI 1", "Third"};
    session.ports().refreshPorts();
    session.ports().choosePort(3);  // the virtual port, chosen while three devices are listed
    // The list shrinks from four items to two, so item 3 no longer exists. The choice was held as
    // the virtual port and not as a position.
    midi.ports = {"Only"};
    session.ports().refreshPorts();
    session.ports().connectPort();
    EXPECT_EQ(midi.portCalls.back(), "open -1") << "a refresh keeps what was chosen";
}

TEST_F(SessionTest, EachLoopLocksItsButtonsOnlyWhileItRuns)
{
    session.ports().connectPort();
    press(session, 6);
    phrases.selected = 1;
    // Continuous reading performs stored phrases, so one is registered for the second part of the
    // test.
    session.phrases().registerPhrase();

    LockedButtons duringReadAloud;
    // Overwritten at each point the pacer passes, so what remains is the lock state at the last
    // one.
    pacer.atEveryPoint([&](int) { duringReadAloud = buttons.locked(); });
    session.performances().readAloud();
    EXPECT_EQ(duringReadAloud, kReadAloudLocks);
    EXPECT_TRUE(buttons.locked().empty());

    LockedButtons duringReading;
    pacer.atEveryPoint([&](int) { duringReading = buttons.locked(); });
    session.performances().readContinuously();
    EXPECT_EQ(duringReading, kContinuousLocks);
    EXPECT_TRUE(buttons.locked().empty());

    // Optional, so that a hook that never ran (no value) is told apart from one that found nothing
    // locked (an empty set).
    std::optional<LockedButtons> duringBare;
    pacer.atEveryPoint([&](int) { duringBare = buttons.locked(); });
    session.InvokeByName("miku_1");
    EXPECT_EQ(duringBare, LockedButtons{}) << "run by name, the read-aloud locks nothing";
}

// However a performance ends, its buttons come back and the serial port closes before the user
// is told that it failed.
TEST_F(SessionTest, AFailedPerformanceIsReportedOnceItsButtonsAreBackAndTheSerialPortClosed)
{
    press(session, 6);
    phrases.selected = 1;
    session.phrases().registerPhrase();
    // Not a hexadecimal number, which makes both kinds of performance fail.
    voice.program = "G1";
    std::optional<LockedButtons> lockedAtReport;
    std::vector<std::string> serialAtReport;
    // Runs as the failure is reported. Both copies are taken there because the rule is about
    // order: buttons back and serial port closed first, the message after.
    errors.snapshot = [&] {
        lockedAtReport = buttons.locked();
        serialAtReport = serial.calls;
    };

    session.performances().readAloud();
    EXPECT_EQ(errors.reported.size(), 1u);
    EXPECT_EQ(lockedAtReport, LockedButtons{});
    EXPECT_THAT(serialAtReport, ElementsAre("close"));
    EXPECT_FALSE(session.loopRunning());

    // Cleared so that the "close" seen at the second report belongs to the continuous reading.
    serial.calls.clear();
    session.performances().readContinuously();
    EXPECT_EQ(errors.reported.size(), 2u);
    EXPECT_EQ(lockedAtReport, LockedButtons{});
    EXPECT_THAT(serialAtReport, ElementsAre("close"));
}

TEST_F(SessionTest, NamedHandlersRunAsTheirButtonsWouldAndUnknownNamesDoNothing)
{
    for (int k = 1; k <= 5; ++k) {
        // Without this the syllables would pile up. Phrase k is to hold a single kana of its own,
        // from い in phrase 1 to か in phrase 5.
        session.state().score.clear();
        press(session, 1 + k);  // い う え お か
        phrases.selected = k;
        session.phrases().registerPhrase();
    }
    const std::pair<const char*, const char*> cases[] = {
        {"Button155Click", "い"}, {"Button157Click", "え"}, {"Button159Click", "か"}};
    for (auto [name, lyric] : cases) {
        SCOPED_TRACE(name);
        // Cleared before the call, so that finding it true afterwards shows this handler set it.
        session.state().flags.PhraseAdvance = false;
        session.InvokeByName(name);
        EXPECT_EQ(kana.display, lyric);
        // name[8] is the last digit of the button number: Button155Click gives 5 - 4 = 1, so
        // phrase 1, and Button159Click gives phrase 5.
        EXPECT_EQ(phrases.selected, name[8] - '0' - 4);
        EXPECT_TRUE(session.state().flags.PhraseAdvance);
    }
    const auto sent = midi.messages.size();
    // One number past the buttons used above, two other names and an empty one. They must be
    // ignored without an error, as the empty report list shows.
    for (const char* name : {"Button160Click", "Button117Click", "miku_2", ""})
        session.InvokeByName(name);
    EXPECT_EQ(midi.messages.size(), sent);
    EXPECT_EQ(kana.display, "か");
    EXPECT_TRUE(errors.reported.empty());
}

TEST_F(SessionTest, ReadAloudByNameReportsItsFailureAndUsesNoSerialOutput)
{
    press(session, 6);
    voice.program = "zz";
    session.InvokeByName("miku_1");
    EXPECT_EQ(errors.reported.size(), 1u);
    // Not even a "close": a read-aloud run by name leaves the serial port alone, also when it
    // fails.
    EXPECT_TRUE(serial.calls.empty());
}

TEST_F(SessionTest, QuitStopsEveryLoopAtItsNextCheckAndClosesThePort)
{
    session.ports().connectPort();
    press(session, 6);
    press(session, 11);
    // With repeat on, the read-aloud would go round again, so it is the quit that has to end it.
    performance.repeatTicked = true;
    bool runningAtQuit = false;
    pacer.at(1, [&] {
        runningAtQuit = session.loopRunning();
        session.quit();
    });
    session.performances().readAloud();
    EXPECT_TRUE(runningAtQuit);
    EXPECT_FALSE(session.loopRunning());
    EXPECT_EQ(midi.portCalls.back(), "close");
    const auto& flags = session.state().flags;
    EXPECT_TRUE(flags.StopRequest);
    EXPECT_TRUE(flags.ContinuousStopRequest);
    EXPECT_FALSE(flags.ReceiveActive);
    // The two presses send 05 and 15 as previews, then syllable 1 sends 05. The 15 of syllable 2
    // is missing because the loop checks before going on.
    EXPECT_EQ(midi.lyricCodes(), (Names{"05", "15", "05"})) << "the presses and syllable 1, nothing after";
}

TEST_F(SessionTest, StoppingContinuousReadingAlsoUnticksTheReadAloudRepeat)
{
    performance.repeatTicked = true;
    // No loop is running here: the request and the unticking are done by the call itself and do
    // not wait for one.
    session.performances().stopContinuousReading();
    EXPECT_TRUE(session.state().flags.ContinuousStopRequest);
    EXPECT_FALSE(performance.repeatTicked);
}

TEST_F(SessionTest, ReadingModeBoxResetsThePreviewLengthOnlyWhenTicked)
{
    kana.preview = 300;
    session.score().setReadingMode(false);
    EXPECT_EQ(kana.preview, 300);
    EXPECT_FALSE(session.state().ReadingMode);
    session.score().setReadingMode(true);
    // The preview length goes back to 100 when the mode is switched on. Switching it off, above,
    // left the 300 in place.
    EXPECT_EQ(kana.preview, 100);
    EXPECT_TRUE(session.state().ReadingMode);
}

TEST_F(SessionTest, SlotSelectionCountsCharactersOfTheSyllablesBefore)
{
    // Reading mode makes the presses add up. The syllables have 2, 1 and 2 characters, so the
    // slots start at 0, 2 and 3 and the text ends at 5.
    session.score().setReadingMode(true);
    for (int button : {47, 6, 79})  // きゃ か しゃ
        press(session, button);
    const struct {
        int slot;
        bool caret;
        std::pair<int, int> selection;
    } cases[] = {
        {1, false, {0, 2}}, {2, false, {2, 1}}, {3, false, {3, 2}}, {3, true, {5, 0}}, {7, false, {5, 0}},
    };
    for (const auto& c : cases) {
        // A caret is a selection of length 0 at the slot's end: slot 3 starts at 3 and is 2 long,
        // so the caret is at 5. A slot past the count, such as 7, selects nothing at the end of
        // the text.
        if (c.caret)
            session.score().placeCaretAfterSlot(c.slot);
        else
            session.score().selectSlot(c.slot);
        EXPECT_EQ(kana.selection, c.selection) << "slot " << c.slot << (c.caret ? " caret" : "");
    }
}

TEST_F(SessionTest, DestroyingTheSessionClosesTheSerialAndTheMidiPort)
{
    {
        Session other(midi, pacer, views());
        other.ports().connectPort();
        // Drops the calls made by the connect, so what is left comes from the destructor.
        midi.portCalls.clear();
    }
    // The serial port is closed even though nothing in this test opened it.
    EXPECT_THAT(serial.calls, ElementsAre("close"));
    EXPECT_THAT(midi.portCalls, ElementsAre("reset", "close"));
}

TEST_F(SessionTest, TheWindowClosingDuringAReadAloudEndsItsReports)
{
    press(session, 6);
    press(session, 11);
    performance.repeatTicked = true;
    pacer.at(1, [&] { session.quit(); });  // after syllable 1, as the confirmed close arrives
    session.performances().readAloud();
    // The report for syllable 2 is dropped but "end" still comes, once, so an observer can rely on
    // it to finish.
    EXPECT_EQ(performanceObserver.whats(), (Names{"syllable 1", "end"}));
}

TEST_F(SessionTest, TheWindowClosingDuringContinuousReadingEndsItsReports)
{
    press(session, 6);
    press(session, 11);
    phrases.selected = 4;
    session.phrases().registerPhrase();
    continuous.repeating = true;
    // The quit comes after record 0 was reported and before record 1. Repeating is on, so nothing
    // else would have stopped the reading.
    pacer.at(2, [&] { session.quit(); });  // before the phrase's second syllable
    session.performances().readContinuously();
    EXPECT_EQ(performanceObserver.whats(), (Names{"phrase 4 record 0", "end"}));
}

// Typed lyrics go in as reading-mode presses would, without a sound and without a wait.
TEST_F(SessionTest, TypedLyricsEnterTheirSyllablesSilentlyUpToTheLastSlot)
{
    const struct {
        const char* before;  // pressed first, by button
        const char* typed;
        const char* shown;
        int count;
    } cases[] = {
        // before  typed                             shown                      count
        {"", "sakura", "さくら", 3},
        {"", "あいうえおかきくけこさ", "あいうえおかきくけこ", 10},  // eleven: ten entered
        {"か", "キャラメル", "かきゃらめる", 5},
        {"", "うぉを", "うぉを", 2},
    };
    for (const auto& c : cases) {
        session.score().clearScore();
        // The text only tells whether a syllable is entered first. The button pressed is 6, か,
        // whichever text it holds.
        if (*c.before)
            session.score().pressKana(*kanaByButton(6));
        // Done after the press above, whose preview would otherwise be counted. The clock is read
        // after it for the same reason.
        midi.messages.clear();
        const double startedAt = pacer.now();
        // The result lists the characters that were refused. Syllables that merely find no slot,
        // like the eleventh in the second case, are not among them.
        EXPECT_TRUE(session.score().enterLyrics(c.typed).empty()) << c.typed;
        EXPECT_EQ(kana.display, c.shown);
        EXPECT_EQ(session.state().score.count(), c.count) << c.typed;
        EXPECT_TRUE(midi.messages.empty()) << "no preview";
        EXPECT_EQ(pacer.now(), startedAt) << "no wait";
    }
    // These look at what the last case left, so うぉを has to stay last in the table. うぉ is one
    // syllable with one code, and を keeps its own spelling.
    EXPECT_EQ(session.state().score.slot(1).PhonemeCode, 0x7A);
    EXPECT_EQ(session.state().score.slot(2).ScoreText, "を");
}

TEST_F(SessionTest, TypedLyricsWithARefusedCharacterEnterNothing)
{
    press(session, 6);  // か
    kana.shown.clear();
    // ちぇ and く could be entered, but っ cannot, and the whole text is then turned down: the score
    // keeps its one syllable and the display is not drawn again.
    EXPECT_THAT(session.score().enterLyrics("ちぇっく"), ElementsAre("っ"));
    EXPECT_EQ(session.state().score.count(), 1);
    EXPECT_EQ(session.state().score.displayText(), "か");
    EXPECT_TRUE(kana.shown.empty());
}

TEST_F(SessionTest, TypedLyricsAreKeptWhateverTheReadingModeAndAFullScoreTakesNone)
{
    session.score().setReadingMode(false);
    EXPECT_TRUE(session.score().enterLyrics("sa").empty());
    EXPECT_EQ(session.state().score.count(), 1);
    // Nine syllables, which with さ fill the ten slots exactly.
    EXPECT_TRUE(session.score().enterLyrics("aiueokakikuke").empty());
    EXPECT_EQ(session.state().score.count(), 10);
    // A full score is not a refusal: nothing is entered and the returned list is still empty.
    EXPECT_TRUE(session.score().enterLyrics("ko").empty());
    EXPECT_EQ(session.state().score.displayText(), "さあいうえおかきくけ");
}

// Plug and find: the list follows the outputs that come and go, as "更新" would list them.
TEST_F(SessionTest, APollListsThePortsAgainOnlyWhenAnOutputCameOrWent)
{
    const struct {
        std::vector<std::string> devices;
        bool changed;
    } steps[] = {
        // devices now                                           list changed
        {{"NSX-39 MIDI 1", "Midi Through Port-0"}, false},
        {{"NSX-39 MIDI 1", "Midi Through Port-0", "PomeluxRecorder:in"}, true},
        {{"NSX-39 MIDI 1", "Midi Through Port-0", "PomeluxRecorder:in"}, false},
        {{"NSX-39 MIDI 1", "Midi Through Port-0"}, true},
        {{}, true},
    };
    ports.selectPort(1);  // as the user picks it in the list
    session.ports().choosePort(1);
    for (const auto& step : steps) {
        midi.ports = step.devices;
        // Counts how often the list was filled, which separates a poll that left it alone from one
        // that filled it with the same items.
        const int fills = ports.fills;
        EXPECT_EQ(session.ports().pollPorts(), step.changed) << step.devices.size() << " devices";
        EXPECT_EQ(ports.fills, fills + (step.changed ? 1 : 0));
        EXPECT_EQ(ports.shown, listed(step.devices));
        // The chosen port is item 1 in the steps that have devices. In the last one it is gone and
        // nothing is selected, though the virtual port is still listed.
        EXPECT_EQ(ports.selected, step.devices.size() > 1 ? 1 : -1) << "the chosen port stays chosen while listed";
    }
    EXPECT_TRUE(midi.portCalls.empty()) << "a poll opens nothing";
}

TEST_F(SessionTest, AnNsx39PortIsPreSelectedAtStartAndWhenItAppearsUnconnected)
{
    midi.ports = {"Midi Through Port-0", "NSX-39:NSX-39 MIDI 1 20:0"};
    Session started{midi, pacer, views()};
    started.start();
    EXPECT_EQ(ports.selected, 1);
    EXPECT_EQ(started.state().SelectedPort, 1);
    EXPECT_TRUE(midi.portCalls.empty()) << "connecting stays the user's click";

    midi.ports = {"Midi Through Port-0"};  // unplugged
    started.ports().pollPorts();
    EXPECT_EQ(ports.selected, -1);
    // The user takes another port while the NSX-39 is away. Its return, while nothing is
    // connected, moves the selection to it all the same.
    started.ports().choosePort(0);
    midi.ports = {"Midi Through Port-0", "Other", "NSX-39:NSX-39 MIDI 1 20:0"};  // plugged in again
    started.ports().pollPorts();
    EXPECT_EQ(ports.selected, 2);
    EXPECT_EQ(started.state().SelectedPort, 2);

    started.ports().connectPort();
    // A second NSX-39 appears during a connection, where moving the selection would make the list
    // disagree with the open port.
    midi.ports = {"Midi Through Port-0", "Other", "NSX-39:NSX-39 MIDI 1 20:0", "NSX-39 #2"};
    started.ports().pollPorts();
    EXPECT_EQ(ports.selected, 2) << "connected: the new NSX-39 is not chosen for the user";
    EXPECT_EQ(started.state().SelectedPort, 2);

    started.ports().disconnectPort();
    // "Other" goes, so the chosen port moves from item 2 to item 1. "NSX-39 #2" was already listed
    // at the last poll and so does not count as newly appeared.
    midi.ports = {"Midi Through Port-0", "NSX-39:NSX-39 MIDI 1 20:0", "NSX-39 #2"};
    started.ports().pollPorts();
    EXPECT_EQ(ports.selected, 1) << "no NSX-39 port appeared, one went: the choice follows its name";
}

TEST_F(SessionTest, NothingIsPolledWhileALoopOrACommandRuns)
{
    press(session, 6);
    std::vector<bool> polled;
    pacer.atEveryPoint([&](int) {
        // The devices differ at each point, so a poll that did look would return true. False
        // therefore means that it was held back.
        midi.ports.push_back("New " + std::to_string(midi.ports.size()));
        polled.push_back(session.ports().pollPorts());
    });
    session.performances().readAloud();
    EXPECT_THAT(polled, ::testing::Each(false));
    // Each(false) also holds for an empty list, so this makes sure that the hook ran at all.
    EXPECT_FALSE(polled.empty());
    EXPECT_EQ(ports.shown, listed({"NSX-39 MIDI 1", "Midi Through Port-0"}));
    EXPECT_TRUE(session.ports().pollPorts()) << "once the loop is over";

    std::vector<bool> duringConnect;
    // The bar is moved off 0 before the hook is set, so the connect's reset changes it and calls
    // the hook, and this line itself does not.
    sound.setPosition(SoundBar::Reverb, 40);
    sound.onChange = [&](SoundBar) { duringConnect.push_back(session.ports().pollPorts()); };
    midi.ports.push_back("Newer");
    session.ports().connectPort();  // its bar resets run inside the command, as a timer may mid-wait
    EXPECT_THAT(duringConnect, ::testing::ElementsAre(false));

    // A failure's box runs an event loop of its own, where the poll's timer goes on firing.
    std::vector<bool> whileTheBoxIsUp;
    // Polls from inside the report. The devices have changed by then, so the two false results,
    // one for the refused connect and one for the failed read-aloud, show that polling stays off
    // until the report is over.
    errors.snapshot = [&] { whileTheBoxIsUp.push_back(session.ports().pollPorts()); };
    midi.ports.push_back("Newest");
    midi.failingOpens = OpenFailure{.cause = "refused"};
    session.ports().connectPort();
    voice.program = "G1";
    session.performances().readAloud();
    EXPECT_THAT(whileTheBoxIsUp, ::testing::ElementsAre(false, false));
}

}  // namespace
}  // namespace pomelux::test
