/*
 * Drives the port chooser against two fake backends that write into one shared log, so that each
 * expectation compares the whole sequence of calls, across both backends and including the calls
 * that must not happen. A port index counts through the joined list last made or shown: 0 and 1
 * are the first fake's ports, 2 is the second's. Tests that open by such an index therefore call
 * portNames() or show() first, and clear the log once the steps before the one under test are
 * done. Two tests leave the fakes aside and look at the names the real built-in module gives
 * itself.
 */
#include "devices/system_midi_out.h"

#include "devices/builtin_module.h"

#include "midi/short_message.h"
#include "support/recording_midi_out.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Everything the backends were asked, in order: "ALSA open a", "JACK send 90 48 64".
using Log = std::vector<std::string>;

// A backend that opens just the ports the test puts in `opens`, and the virtual one by
// `opensVirtual`. A port can thus be listed and still refuse to open, as one does that was
// unplugged after the listing.
class FakeBackend : public MidiBackend {
public:
    FakeBackend(std::string name, Log& log, std::vector<std::string> ports)
        : m_name(std::move(name)), m_log(log), m_ports(std::move(ports))
    {
    }

    std::vector<std::string> portNames() override { return m_ports; }
    bool open(const std::string& name) override
    {
        // Logged before the outcome is decided, so a refused open leaves its line too and a test
        // can tell an attempt that failed from one never made.
        m_log.push_back(m_name + " open " + name);
        m_isOpen = opens.contains(name);
        return m_isOpen;
    }
    bool openVirtual() override
    {
        m_log.push_back(m_name + " open virtual");
        m_isOpen = opensVirtual;
        return m_isOpen;
    }
    void close() override
    {
        m_log.push_back(m_name + " close");
        m_isOpen = false;
    }
    void send(std::span<const std::uint8_t> bytes, DueTime) override
    {
        // Catches bytes sent to a backend that is closed or whose open failed, even in a test that
        // doesn't look at the log.
        EXPECT_TRUE(m_isOpen) << m_name << " was sent to while closed";
        m_log.push_back(m_name + " send " + hexBytes({bytes.begin(), bytes.end()}));
    }

    // Answers the same whether or not the last open worked. A nullopt seen after a close, with
    // `failure` still set here, therefore comes from SystemMidiOut.
    std::optional<OpenFailure> openFailure() const override { return failure; }

    std::set<std::string> opens;
    bool opensVirtual = true;
    std::optional<OpenFailure> failure;  // what a failed open says

private:
    std::string m_name;
    Log& m_log;
    std::vector<std::string> m_ports;
    bool m_isOpen = false;
};

class SystemMidiOutTest : public ::testing::Test {
protected:
    SystemMidiOutTest()
    {
        auto alsaBackend = std::make_unique<FakeBackend>("ALSA", log, std::vector<std::string>{"a0", "a1"});
        auto jackBackend = std::make_unique<FakeBackend>("JACK", log, std::vector<std::string>{"j0"});
        // The plain pointers are taken before the owners are moved into `out`. They let a test
        // change what a fake does later, and are valid only while `out` lives.
        alsa = alsaBackend.get();
        jack = jackBackend.get();
        alsa->opens = {"a0", "a1"};
        jack->opens = {"j0"};
        std::vector<std::unique_ptr<MidiBackend>> backends;
        backends.push_back(std::move(alsaBackend));
        backends.push_back(std::move(jackBackend));
        out = std::make_unique<SystemMidiOut>(std::move(backends));
    }

    // Declared before `out` and so destroyed after it: the backends inside `out` hold a reference
    // to this log and may still write to it as they go.
    Log log;
    FakeBackend* alsa = nullptr;
    FakeBackend* jack = nullptr;
    std::unique_ptr<SystemMidiOut> out;
};

TEST_F(SystemMidiOutTest, ListsAlsaThenJackAndSendsThroughTheBackendOfTheOpenPort)
{
    EXPECT_THAT(out->portNames(), ElementsAre("a0", "a1", "j0"));
    const struct {
        int index;
        const char* opened;
        const char* sent;
    } cases[] = {
        // index  opened           sent
        {0, "ALSA open a0", "ALSA send 90 48 64"},
        {1, "ALSA open a1", "ALSA send 90 48 64"},
        {2, "JACK open j0", "JACK send 90 48 64"},
    };
    for (const auto& c : cases) {
        // Drops the close that ended the round before, so the two lines expected are all that this
        // round may cause. A call to the other backend would show as a third.
        log.clear();
        out->open(c.index);
        out->sendShort(packShort(0x90, 0x48, 0x64), std::chrono::steady_clock::now());
        EXPECT_THAT(log, ElementsAre(c.opened, c.sent)) << "port " << c.index;
        out->close();
    }
}

// A listing made on another thread is only what open() numbers once it is shown: the user opens
// the item seen, whatever was listed since.
TEST_F(SystemMidiOutTest, OpensTheItemOfTheListingShown)
{
    const std::vector<SystemMidiOut::Port> listed = out->listing()();
    ASSERT_EQ(listed.size(), 3u);
    // The shown list is j0, a0: index 0 now means the third port listed and index 1 the first.
    out->show({listed[2], listed[0]});
    out->open(0);
    out->open(1);
    // Index 2 existed in the listing but not among the two items shown. It closes a0 and opens
    // nothing, hence the log's last line.
    out->open(2);
    EXPECT_THAT(log, ElementsAre("JACK open j0", "JACK close", "ALSA open a0", "ALSA close"));
}

TEST_F(SystemMidiOutTest, AnOpenThatFailsLeavesNothingOpen)
{
    out->portNames();
    out->open(2);
    jack->opens.clear();  // the port went away since the list was made
    log.clear();
    // The port still open is closed before the new attempt, even though it is the same one. After
    // the refusal the sends, the reset and the close find nothing open and add no line.
    out->open(2);
    out->sendShort(packShort(0x90, 0x48, 0x64), std::chrono::steady_clock::now());
    out->sendSysEx(std::vector<std::uint8_t>{0xF0, 0xF7}, std::chrono::steady_clock::now());
    out->reset();
    out->close();
    EXPECT_THAT(log, ElementsAre("JACK close", "JACK open j0"));

    log.clear();
    // -1 is left out because it asks for the virtual port. 3 is the first index past the three
    // ports listed.
    for (int index : {-2, 3, 100})
        out->open(index);
    out->sendShort(packShort(0x90, 0x48, 0x64), std::chrono::steady_clock::now());
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(SystemMidiOutTest, AFailedOpenGivesTheBackendsReasonUntilTheNextOpenOrClose)
{
    out->portNames();
    jack->opens.clear();
    jack->failure = OpenFailure{"音声出力を開けません", "no audio output"};
    out->open(2);
    // The backend's short text is passed on as it is, while the detail gets the port's name in
    // front: "no audio output" becomes "j0: no audio output".
    EXPECT_EQ(out->openFailure(), (OpenFailure{"音声出力を開けません", "j0: no audio output"}));
    out->open(0);
    EXPECT_EQ(out->openFailure(), std::nullopt) << "an open that worked";
    out->open(2);
    out->close();
    EXPECT_EQ(out->openFailure(), std::nullopt);
    alsa->opens.clear();
    out->open(0);
    EXPECT_EQ(out->openFailure(), (OpenFailure{"接続できません", "a0: the port could not be opened"}))
        << "a backend without words of its own: the port's name and the plain failure";
    // No backend was asked here, yet a failure is reported. Silence would look like a connection
    // that worked.
    out->open(7);
    EXPECT_EQ(out->openFailure()->text, "接続できません") << "a port no longer in the list";
}

// The list the user sees: the devices, then the built-in module (the window adds the virtual
// port after it).
TEST(SystemMidiOut, TheBuiltInModuleIsListedAfterTheDevices)
{
    SystemMidiOut system;
    const std::vector<std::string> names = system.portNames();
    ASSERT_FALSE(names.empty());
    EXPECT_THAT(names.back(), ::testing::AnyOf(BuiltinModule::kName, BuiltinModule::kPreparingName, BuiltinModule::kVoicelessName));
    // Compared by its beginning, so that a name with a remark after it counts as well. Exactly one
    // entry means the module isn't listed twice.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) { return name.starts_with(BuiltinModule::kName); }),
              1);
}

// Before any connect the module's name comes from whether a model file is there, found without
// reading it; a file of no model is found out only at the connect.
TEST(BuiltinModule, BeforeAnyConnectTheNameSaysOnlyWhetherAModelFileIsThere)
{
    const char* const chosen = std::getenv("POMELUX_VOICE_MODEL");
    // Copied at once, since the setenv calls below may invalidate the text getenv returned.
    // Afterwards `chosen` is only tested for null, which tells a variable that was unset from one
    // that was empty.
    const std::string kept = chosen ? chosen : "";
    const struct {
        std::string model;
        const char* expected;
    } cases[] = {
        {"/nonexistent/voice.htsvoice", BuiltinModule::kVoicelessName},
        {std::filesystem::temp_directory_path().string(), BuiltinModule::kVoicelessName},  // a folder
        {std::filesystem::canonical("/proc/self/exe").string(), BuiltinModule::kName},  // read at the connect
    };
    for (const auto& c : cases) {
        ::setenv("POMELUX_VOICE_MODEL", c.model.c_str(), 1);
        // Made anew in each round, after the variable is set, so no module carries over what an
        // earlier round found.
        BuiltinModule module;
        EXPECT_THAT(module.portNames(), ElementsAre(c.expected)) << c.model;
    }
    if (chosen)
        ::setenv("POMELUX_VOICE_MODEL", kept.c_str(), 1);
    else
        ::unsetenv("POMELUX_VOICE_MODEL");
}

TEST_F(SystemMidiOutTest, VirtualPortOpensOnTheFirstBackendThatCan)
{
    const struct {
        bool alsaCan;
        bool jackCan;
        Log expected;
    } cases[] = {
        {true, true, {"ALSA open virtual", "ALSA send C0 05"}},
        {false, true, {"ALSA open virtual", "JACK open virtual", "JACK send C0 05"}},
        {false, false, {"ALSA open virtual", "JACK open virtual"}},
    };
    for (const auto& c : cases) {
        alsa->opensVirtual = c.alsaCan;
        jack->opensVirtual = c.jackCan;
        log.clear();
        // -1 asks for the virtual port, which needs no listing first. With ALSA refusing and JACK
        // able, both attempts are logged and the bytes go to JACK; with both refusing, the send
        // leaves no line.
        out->open(-1);
        out->sendShort(packShort(0xC0, 0x05), std::chrono::steady_clock::now());
        EXPECT_THAT(log, ElementsAreArray(c.expected)) << "ALSA " << c.alsaCan << ", JACK " << c.jackCan;
        out->close();
    }
}

TEST_F(SystemMidiOutTest, ResetEndsSoundAndNotesOnEveryChannelOfTheOpenPort)
{
    out->portNames();
    out->open(2);
    log.clear();
    out->reset();
    Log expected;
    // Two messages for each of the 16 channels, 32 in all: All Sound Off (78), then All Notes Off
    // (7B). Channel index 9, for example, gives "B9 78 00" and "B9 7B 00".
    for (int channel = 0; channel < 16; ++channel) {
        const std::string status = hexBytes({static_cast<std::uint8_t>(0xB0 + channel)});
        expected.push_back("JACK send " + status + " 78 00");
        expected.push_back("JACK send " + status + " 7B 00");
    }
    EXPECT_THAT(log, ElementsAreArray(expected));
}

}  // namespace
}  // namespace pomelux::test
