// The port list before, while and after the ports are listed by a lister that takes its time.
#include "score/kana_table.h"
#include "support/fake_port_lister.h"
#include "support/session_fixture.h"

#include <gmock/gmock.h>

#include <memory>

namespace pomelux::test {
namespace {

using Names = std::vector<std::string>;

constexpr const char* kPortKey = "midi/port";
const std::string kVirtual{kVirtualPortItem};

// The virtual port comes after the devices, so its index equals their number and shifts whenever
// the list grows or shrinks.
Names withVirtual(Names devices)
{
    devices.push_back(kVirtual);
    return devices;
}

class PortListing : public SessionFakes {
protected:
    // The lister must be in place before start() builds a session, since listing begins with the
    // start.
    PortListing() { portLister = &lister; }

    Session& start()
    {
        // The old session goes first, so that nothing it does to the port while closing is left in
        // the log, and two sessions do not share the fakes at once.
        session.reset();
        midi.portCalls.clear();
        session = std::make_unique<Session>(midi, pacer, views());
        session->start();
        return *session;
    }

    FakePortLister lister;
    // Declared after the lister, so it is destroyed before it.
    std::unique_ptr<Session> session;
};

// The port list is filled in two steps: the virtual port alone at the start, with no item
// selected, and the devices once the lister answers. In the third case the remembered port is
// gone, so the choice falls to the NSX-39 at index 1; in the last neither is present and the
// selection stays at -1.
TEST_F(PortListing, TheListShowsTheVirtualPortAtOnceAndTheStartsChoiceOnceTheDevicesAreListed)
{
    const struct {
        const char* what;
        Names devices;
        std::optional<std::string> remembered;
        int selected;
    } cases[] = {
        // what                            devices                       remembered   item
        {"a plugged NSX-39", {"Other", "NSX-39 MIDI 1"}, std::nullopt, 1},
        {"the remembered port wins", {"NSX-39 MIDI 1", "Other"}, "Other", 1},
        {"remembered, gone: the NSX-39", {"Third", "NSX-39 MIDI 1"}, "Other", 1},
        {"nothing to choose", {"Other"}, std::nullopt, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.values.clear();
        if (c.remembered)
            settings.values[kPortKey] = *c.remembered;
        start();
        EXPECT_EQ(ports.shown, Names{kVirtual}) << "shown before any listing is done";
        EXPECT_EQ(ports.selected, -1);
        ASSERT_EQ(lister.asked.size(), 1u);

        lister.answer(c.devices);
        EXPECT_EQ(ports.shown, withVirtual(c.devices));
        EXPECT_EQ(ports.selected, c.selected);
        EXPECT_EQ(lister.shown, c.devices) << "what the port opens is what the list shows";
        EXPECT_TRUE(midi.portCalls.empty()) << "chosen, never opened";
    }
}

TEST_F(PortListing, AChoiceTheUserMadeBeforeTheListingStays)
{
    // Without this choice the start would pick the NSX-39 at index 0. The virtual port moves from
    // index 0 to 1 when the device is listed above it, and the selection must follow the port, not
    // the number.
    start().ports().choosePort(0);  // the virtual port, the only item yet
    lister.answer({"NSX-39 MIDI 1"});
    EXPECT_EQ(ports.selected, 1);
    EXPECT_EQ(session->state().SelectedPort, -1);
}

// A poll's listing that comes back inside a performance's wait changes nothing under it: the
// list and what the port's numbers mean stay until the next poll after it.
TEST_F(PortListing, AListingThatComesWhileACommandRunsWaitsForTheNextPoll)
{
    Session& started = start();
    lister.answer({"Other"});
    started.ports().connectPort();
    // Gives the read-aloud a syllable to sing.
    started.score().pressKana(*kanaByButton(6));
    // This poll only asks the lister. Its answer is held back until the performance below is
    // running.
    ASSERT_FALSE(started.ports().pollPorts()) << "asked, not yet listed";
    ASSERT_EQ(lister.asked.size(), 1u);
    EXPECT_FALSE(started.ports().pollPorts()) << "not asked again while a listing is under way";
    EXPECT_EQ(lister.asked.size(), 1u);

    bool answered = false;
    // Runs at the pacer's points during the performance. The first one delivers the new listing,
    // and that point and later ones check that neither the shown list nor the lister's own has
    // changed.
    pacer.atEveryPoint([&](int) {
        if (!answered) {
            answered = true;
            lister.answer({"NSX-39 MIDI 1", "Other"});
        }
        EXPECT_EQ(ports.shown, withVirtual({"Other"}));
        EXPECT_EQ(lister.shown, Names{"Other"});
    });
    // Drops the calls made while connecting, so the check for an open below covers the performance
    // alone.
    midi.portCalls.clear();
    started.performances().readAloud();
    // The callback refers to local variables of this test and must not stay installed once its
    // work is done.
    pacer.atEveryPoint({});
    // If the callback had not run, its expectations would have been skipped without a failure.
    ASSERT_TRUE(answered);
    EXPECT_EQ(ports.shown, withVirtual({"Other"})) << "nothing changed at the end of the command either";
    EXPECT_THAT(midi.portCalls, ::testing::Not(::testing::Contains(::testing::StartsWith("open"))));

    // The poll returns true because the shown list changes. The connected port was at index 0 and
    // now stands at 1, behind the NSX-39.
    EXPECT_TRUE(started.ports().pollPorts()) << "the held listing, shown at once";
    EXPECT_TRUE(lister.asked.empty());
    EXPECT_EQ(ports.shown, withVirtual({"NSX-39 MIDI 1", "Other"}));
    EXPECT_EQ(ports.selected, 1) << "the connected port stays chosen where it moved";
    EXPECT_EQ(lister.shown, (Names{"NSX-39 MIDI 1", "Other"}));
}

}  // namespace
}  // namespace pomelux::test
