/*
 * Checks that the MIDI port the user chose is found again when the program is next started.
 * Sessions are run one after another on the same fakes, and the settings that outlive them carry
 * the port's name from one to the next. A test sets the listed devices, starts a session, and
 * looks at the list's selected item, the session's SelectedPort, the calls made to the MIDI output
 * and the stored name. The last tests cover the built-in module, whose listed name changes with
 * the state of its voice.
 */
#include "support/session_fixture.h"

#include <gmock/gmock.h>

#include <memory>

namespace pomelux::test {
namespace {

using Names = std::vector<std::string>;

constexpr const char* kPortKey = "midi/port";

/// Sessions started one after the other on the same settings, as the program is run again.
class RememberedPort : public SessionFakes {
protected:
    // Ends the running session before the next one is built, so two never share the fakes. The
    // port calls are cleared after that, because a session's end may itself reset and close the
    // port. Settings are left alone, as they are what is carried over. The returned reference is
    // good until the next call.
    Session& startAgain()
    {
        session.reset();
        midi.portCalls.clear();
        session = std::make_unique<Session>(midi, pacer, views());
        session->start();
        return *session;
    }

    std::unique_ptr<Session> session;
};

TEST_F(RememberedPort, TheLastChosenPortIsChosenAgainAtStartWhenItIsListed)
{
    const struct {
        const char* what;
        Names devices;
        std::optional<std::string> remembered;
        // -1 when nothing is chosen. An index equal to the number of devices is the virtual port,
        // which is listed after them.
        int selected;     // the list's item
        // Here -1 means the virtual port, and 0 is also what stays when nothing is chosen, so this
        // value alone cannot tell "first device" from "none".
        int selectedPort;  // SelectedPort
    } cases[] = {
        // what                              devices                                remembered   item port
        {"first run, an NSX-39", {"Other", "NSX-39 MIDI 1"}, std::nullopt, 1, 1},
        {"first run, none", {"Other", "Third"}, std::nullopt, -1, 0},
        {"found by its name", {"Third", "Other", "NSX-39 MIDI 1"}, "Other", 1, 1},
        {"the user's choice beats an NSX-39", {"NSX-39 MIDI 1", "Other"}, "Other", 1, 1},
        {"gone: an NSX-39 as before", {"NSX-39 MIDI 1", "Third"}, "Other", 0, 0},
        {"gone, nothing else", {"Third"}, "Other", -1, 0},
        {"the virtual port", {"NSX-39 MIDI 1"}, "Pomelux（仮想ポート）", 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An absent key is what a first run looks like, so the case before must not leave its name
        // behind.
        settings.values.clear();
        if (c.remembered)
            settings.values[kPortKey] = *c.remembered;
        midi.ports = c.devices;
        Session& started = startAgain();
        EXPECT_EQ(ports.selected, c.selected);
        EXPECT_EQ(started.state().SelectedPort, c.selectedPort);
        EXPECT_TRUE(midi.portCalls.empty()) << "a remembered port is chosen, never opened, at start";
        EXPECT_EQ(settings.text(kPortKey), c.remembered) << "starting changes nothing kept";
    }
}

TEST_F(RememberedPort, ChooseQuitAndStartAgainChoosesTheSamePortWhereverItIsListed)
{
    midi.ports = {"NSX-39 MIDI 1", "Other", "Third"};
    startAgain().ports().choosePort(2);
    session->quit();

    // "Third" has moved from item 2 to item 0. A stored index of 2 would now point at the virtual
    // port, so this passes only if the name was kept.
    midi.ports = {"Third", "NSX-39 MIDI 1"};
    Session& again = startAgain();
    EXPECT_EQ(ports.selected, 0);
    again.ports().connectPort();
    EXPECT_EQ(midi.portCalls.back(), "open 0");
}

TEST_F(RememberedPort, APortIsRememberedWhenTheUserChoosesItOrConnectsToIt)
{
    midi.ports = {"Other", "NSX-39 MIDI 1"};
    Session& first = startAgain();
    EXPECT_FALSE(settings.text(kPortKey)) << "an NSX-39 the program chose is not the user's choice yet";
    first.ports().connectPort();
    EXPECT_EQ(settings.text(kPortKey), "NSX-39 MIDI 1") << "connected";

    first.ports().choosePort(0);
    EXPECT_EQ(settings.text(kPortKey), "Other") << "chosen, not yet connected";
    first.ports().choosePort(-1);
    EXPECT_EQ(settings.text(kPortKey), "Pomelux（仮想ポート）");

    // The virtual port is also remembered by its name, and an NSX-39 in the list does not take its
    // place.
    midi.ports = {"Other", "NSX-39 MIDI 1"};
    startAgain().ports().connectPort();
    EXPECT_EQ(midi.portCalls.back(), "open -1");
}

TEST_F(RememberedPort, AFailedConnectKeepsTheChoiceTheUserMadeBefore)
{
    midi.ports = {"Other", "NSX-39 MIDI 1"};
    Session& first = startAgain();
    first.ports().choosePort(0);
    // With "Other" gone the connect is refused, although an NSX-39 is there to fall back on, and
    // the stored name must outlast both the refresh and the refusal.
    midi.ports = {"NSX-39 MIDI 1"};
    first.ports().refreshPorts();
    first.ports().connectPort();  // "Other" has gone: refused before anything opens
    EXPECT_EQ(settings.text(kPortKey), "Other");
}

// The name kept in the settings, without the bracketed state that the two listed forms below add
// to it.
constexpr const char* kModule = "Pomelux 内蔵音源";
constexpr const char* kModulePreparing = "Pomelux 内蔵音源（声を準備中）";
constexpr const char* kModuleVoiceless = "Pomelux 内蔵音源（声なし）";

TEST_F(RememberedPort, TheBuiltInModuleChosenWhileItsVoiceIsPreparingStaysChosenWhenItIsRenamed)
{
    // Both ways the preparation can end: the plain name, or the one marked as having no voice.
    for (const char* renamed : {kModule, kModuleVoiceless}) {
        SCOPED_TRACE(renamed);
        settings.values.clear();
        midi.ports = {"Other", kModulePreparing};
        Session& started = startAgain();
        started.ports().choosePort(1);
        EXPECT_EQ(settings.text(kPortKey), kModule) << "remembered by its lasting name";

        midi.ports = {"Other", renamed};
        EXPECT_TRUE(started.ports().pollPorts()) << "the renamed item is shown without a user's action";
        EXPECT_EQ(ports.shown.at(1), renamed);
        EXPECT_EQ(ports.selected, 1);
        EXPECT_EQ(ports.missing, "");
        EXPECT_EQ(started.state().SelectedPort, 1);
        started.ports().connectPort();
        EXPECT_EQ(midi.portCalls.back(), "open 1");
        EXPECT_EQ(settings.text(kPortKey), kModule);
    }
}

TEST_F(RememberedPort, TheRememberedBuiltInModuleIsChosenAgainWhileItsVoiceIsPreparing)
{
    settings.values[kPortKey] = kModule;
    // The stored name and the listed one differ by the bracketed state, and must still be taken as
    // the same port.
    midi.ports = {"NSX-39 MIDI 1", kModulePreparing};
    Session& started = startAgain();
    EXPECT_EQ(ports.selected, 1) << "the user's choice, not the NSX-39";
    EXPECT_EQ(started.state().SelectedPort, 1);
}

}  // namespace
}  // namespace pomelux::test
