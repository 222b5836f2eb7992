// The program's port lister on the real window and the tool dialogs: each is there before its
// ports are.
#include "devices/system_midi_out.h"
#include "devices/system_port_lister.h"
#include "support/fake_dialogs.h"
#include "support/virtual_pacer.h"
#include "support/virtual_player_clock.h"
#include "ui/main_window.h"
#include "ui/midi_player_dialog.h"
#include "ui/sys_ex_tool_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace pomelux::test {
namespace {

// Holds a listing until the test lets it go, as a slow JACK server holds one.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    // Goes from false to true and is not set back, so a test that needs a second hold makes a new
    // gate.
    bool open = false;

    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(mutex);
        // The predicate makes the order irrelevant: a listing that arrives after release() goes
        // straight through, and a spurious wake-up waits again.
        opened.wait(lock, [this] { return open; });
    }
};

class SlowBackend : public MidiBackend {
public:
    SlowBackend(std::vector<std::string> ports, std::shared_ptr<Gate> gate) : m_ports(std::move(ports)), m_gate(std::move(gate)) {}

    std::vector<std::string> portNames() override { return m_ports; }
    // The returned function captures a copy of the ports and a share of the gate, not this, so it
    // can run on another thread without touching the backend. It alone is held; portNames()
    // answers at once.
    std::function<std::vector<std::string>()> listing() override
    {
        return [gate = m_gate, ports = m_ports] {
            gate->pass();
            return ports;
        };
    }
    bool open(const std::string& name) override
    {
        // Records the attempt and succeeds, so a test can read which port was chosen, and in what
        // order.
        opened.push_back(name);
        return true;
    }
    bool openVirtual() override { return true; }
    void close() override {}
    void send(std::span<const std::uint8_t>, DueTime) override {}

    std::vector<std::string> opened;

private:
    std::vector<std::string> m_ports;
    std::shared_ptr<Gate> m_gate;
};

// A system output of one slow backend listing "Other" and a plugged NSX-39, held by `gate`.
std::unique_ptr<SystemMidiOut> slowSystem(const std::shared_ptr<Gate>& gate, SlowBackend** slow = nullptr)
{
    auto backend = std::make_unique<SlowBackend>(std::vector<std::string>{"Other", "NSX-39 MIDI 1"}, gate);
    // Taken before the backend is moved away. The pointer owns nothing and is valid only as long
    // as the backend's new owner keeps it.
    if (slow)
        *slow = backend.get();
    std::vector<std::unique_ptr<MidiBackend>> backends;
    backends.push_back(std::move(backend));
    return std::make_unique<SystemMidiOut>(std::move(backends));
}

TEST(PortListingWindow, ShowsTheVirtualPortWhileTheDevicesAreListedThenFillsTheListAndChoosesTheNsx39)
{
    auto gate = std::make_shared<Gate>();
    SlowBackend* slow = nullptr;
    const auto out = slowSystem(gate, &slow);
    SystemPortLister lister(*out);
    VirtualPacer pacer;
    FakeDialogs dialogs;
    // Locals are destroyed in reverse order, so the window goes before the lister, the output and
    // the fakes it was given.
    MainWindow window(*out, lister, pacer, dialogs);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* ports = window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_NE(ports, nullptr);
    ASSERT_EQ(ports->count(), 1) << "the window is up while the listing is held";
    EXPECT_EQ(ports->itemText(0), QStringLiteral("Pomelux（仮想ポート）"));

    gate->release();
    // qWaitFor handles events while it polls, which lets the result reach the list. It returns
    // once the virtual port and the two listed names make 3, so the long limit costs time only on
    // failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ports->count() == 3; }, 120'000));
    // The backend names this port second, yet it comes directly after the virtual port here. A row
    // of this list is therefore no index into the backend's names, and the click below has to open
    // the port by what the row shows.
    EXPECT_EQ(ports->itemText(1), QStringLiteral("NSX-39 MIDI 1"));
    EXPECT_EQ(ports->currentIndex(), 1) << "a plugged NSX-39 is chosen once listed";

    window.findChild<QAbstractButton*>(QStringLiteral("Button48"))->click();
    EXPECT_EQ(slow->opened, std::vector<std::string>{"NSX-39 MIDI 1"}) << "the port the list showed";
}

TEST(PortListingWindow, EachToolDialogShowsWhileItsPortsAreListedThenFillsIn)
{
    VirtualPacer pacer;
    VirtualPlayerClock clock;
    FakeDialogs dialogs;
    // make defers the construction because each pass needs its own output and lister. listed hides
    // how a dialog presents its ports: one has a combo box with both names, the other a line edit
    // with the first name only.
    const struct {
        const char* tool;
        std::function<std::unique_ptr<QDialog>(SystemMidiOut&, PortLister&)> make;
        std::function<QString(QDialog&)> listed;  // what the dialog shows of its ports
        QString filled;
    } tools[] = {
        {"SysEx送信",
         [&](SystemMidiOut& out, PortLister& lister) {
             return std::make_unique<SysExToolDialog>(out, lister, pacer, dialogs, nullptr);
         },
         [](QDialog& dialog) {
             auto* list = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
             QStringList items;
             for (int k = 0; k < list->count(); ++k)
                 items << list->itemText(k);
             return items.join(QStringLiteral(", "));
         },
         QStringLiteral("Other, NSX-39 MIDI 1")},
        {"MIDI再生",
         [&](SystemMidiOut& out, PortLister& lister) {
             return std::make_unique<MidiPlayerDialog>(out, lister, clock, dialogs, nullptr);
         },
         [](QDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(); },
         QStringLiteral("Other")},
    };
    for (const auto& tool : tools) {
        // An opened gate cannot hold another listing, so each dialog gets a new one.
        auto gate = std::make_shared<Gate>();
        const auto out = slowSystem(gate);
        SystemPortLister lister(*out);
        const std::unique_ptr<QDialog> dialog = tool.make(*out, lister);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << tool.tool;
        // This has to come before release(), since the ports may be filled in as soon as events
        // are handled after it.
        EXPECT_EQ(tool.listed(*dialog), QString()) << tool.tool << ": up while the listing is held";

        gate->release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return tool.listed(*dialog) == tool.filled; }, 120'000))
            << tool.tool << ": " << tool.listed(*dialog).toStdString();
    }
}

// 接続 opens the item the dialog's list shows: the listing was made what the port numbers.
TEST(PortListingWindow, TheSysExToolConnectsToTheItemItsListShows)
{
    auto gate = std::make_shared<Gate>();
    // Opened before the lister exists, so nothing is held: this test is about the choice, not the
    // wait.
    gate->release();
    SlowBackend* slow = nullptr;
    const auto out = slowSystem(gate, &slow);
    SystemPortLister lister(*out);
    VirtualPacer pacer;
    FakeDialogs dialogs;
    SysExToolDialog dialog(*out, lister, pacer, dialogs, nullptr);
    dialog.show();
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 2; }, 120'000));
    // Qt emits activated for a user's choice and not when code sets the index, so the test emits
    // it itself. Row 1 is the second name, as this list has no virtual port in front.
    emit list->activated(1);
    dialog.findChild<QAbstractButton*>(QStringLiteral("Button2"))->click();
    EXPECT_EQ(slow->opened, std::vector<std::string>{"NSX-39 MIDI 1"});
}

}  // namespace
}  // namespace pomelux::test
