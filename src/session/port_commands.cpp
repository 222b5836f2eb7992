#include "session/port_commands.h"

#include "midi/builtin_port_name.h"
#include "midi/midi_link.h"
#include "midi/midi_out.h"
#include "session/command_guard.h"
#include "session/loop_runner.h"
#include "settings/settings_store.h"
#include "sound/sound_bars.h"
#include "sound/sound_controls.h"
#include "state/main_state.h"

#include <algorithm>
#include <stdexcept>

namespace pomelux {

namespace {

constexpr std::string_view kConnectionLost = "MIDIポートとの接続が切れました";
constexpr std::string_view kDeviceName = "NSX-39";
constexpr std::string_view kRememberedPortKey = "midi/port";

}  // namespace

PortCommands::PortCommands(const CommandContext& context, const Views& views)
    : m(context), m_views(views), m_immediate(context.link.out()), m_lister(views.lister ? *views.lister : m_immediate)
{
}

// The list is there before the ports are: the virtual port's item alone, until they are listed.
void PortCommands::start()
{
    showPorts({});
    m_choiceAtStart = true;
    ask(Asked::Start);
}

bool PortCommands::ask(Asked asked)
{
    ++m_listingsAsked;
    m_asking = true;
    m_changedWhileAsking = false;
    m_lister.list([this, asked](std::vector<std::string> names) { listed({asked, std::move(names)}); });
    m_asking = false;
    return m_changedWhileAsking;
}

void PortCommands::listed(Listing listing)
{
    --m_listingsAsked;
    // What was asked for inside a command comes back inside it, at once; anything later waits
    // until no command and no loop runs, for the list must not change under them.
    if (!m_asking && (m.loops.running() || m.guard.commandRunning())) {
        m_held = std::move(listing);
        return;
    }
    m_held.reset();
    m.guard.run([this, &listing] { m_changedWhileAsking = apply(listing); });
}

// The remembered port is the user's own choice, so it wins over an NSX-39 that is also listed.
bool PortCommands::apply(const Listing& listing)
{
    m_lister.show(listing.names);
    const bool changed = listing.names != m_deviceNames;
    const std::vector<std::string> before = m_deviceNames;
    if (changed || listing.asked != Asked::Poll)
        showPorts(listing.names);
    if (m_choiceAtStart) {
        m_choiceAtStart = false;
        if (!chooseRemembered())
            chooseNewDevice({});
    } else if (listing.asked == Asked::Poll && changed) {
        chooseNewDevice(before);
    }
    noticeLostConnection();
    return changed;
}

bool PortCommands::chooseRemembered()
{
    const std::optional<std::string> name = m_views.settings.text(kRememberedPortKey);
    const std::optional<int> item = name ? itemOf(*name) : std::nullopt;
    if (!item)
        return false;
    choose(*item);
    m_views.ports.selectPort(*item);
    return true;
}

void PortCommands::remember(const std::string& name) { m_views.settings.setText(kRememberedPortKey, name); }

void PortCommands::chooseName(const std::string& name) { m_chosenPort = std::string(portIdentity(name)); }

void PortCommands::showPorts(std::vector<std::string> names)
{
    m_deviceNames = names;
    names.emplace_back(kVirtualPortItem);
    m_views.ports.setPortNames(names);
    showChoice();
}

std::optional<int> PortCommands::itemOf(const std::string& name) const
{
    if (name == kVirtualPortItem)
        return static_cast<int>(m_deviceNames.size());
    const auto found = std::ranges::find(m_deviceNames, portIdentity(name), [](const std::string& listed) { return portIdentity(listed); });
    if (found == m_deviceNames.end())
        return std::nullopt;
    return static_cast<int>(found - m_deviceNames.begin());
}

// The choice is a name: the list may have moved under it, or lost it for a while.
void PortCommands::showChoice()
{
    if (!m_chosenPort)
        return;
    const std::optional<int> item = itemOf(*m_chosenPort);
    if (item) {
        m_views.ports.selectPort(*item);
        m.state.SelectedPort = deviceOfItem(*item);
    } else {
        m_views.ports.showMissingChoice(*m_chosenPort);
    }
}

int PortCommands::deviceOfItem(int item) const
{
    constexpr int kVirtualPort = -1;
    return item == static_cast<int>(m_deviceNames.size()) ? kVirtualPort : item;
}

void PortCommands::noticeLostConnection()
{
    if (!m_connected || !m.link.out().connectionLost())
        return;
    disconnectPort();
    const std::string name = m_chosenPort.value_or("the MIDI port");
    m.guard.report(std::runtime_error(name + ": the connection has gone"), kConnectionLost);
}

void PortCommands::chooseNewDevice(const std::vector<std::string>& before)
{
    if (m_connected)
        return;
    for (std::size_t k = 0; k < m_deviceNames.size(); ++k) {
        const std::string& name = m_deviceNames[k];
        if (name.find(kDeviceName) != std::string::npos && std::ranges::find(before, name) == before.end()) {
            choose(static_cast<int>(k));
            m_views.ports.selectPort(static_cast<int>(k));
            return;
        }
    }
}

bool PortCommands::pollPorts()
{
    if (m.loops.running() || m.guard.commandRunning())
        return false;
    if (m_held) {
        Listing held = std::move(*m_held);
        m_held.reset();
        bool changed = false;
        m.guard.run([this, &held, &changed] { changed = apply(held); });
        return changed;
    }
    // One listing at a time: a slow JACK server is not asked again before it has answered.
    return m_listingsAsked == 0 && ask(Asked::Poll);
}

void PortCommands::choosePort(int index)
{
    m_choiceAtStart = false;  // the user's choice, made before the ports were listed, stays
    choose(index);
    remember(*m_chosenPort);
}

void PortCommands::choose(int index)
{
    // No item selected is the list's own way of asking for the virtual port.
    const bool listed = index >= 0 && index <= static_cast<int>(m_deviceNames.size());
    const int item = listed ? index : static_cast<int>(m_deviceNames.size());
    chooseName(item == static_cast<int>(m_deviceNames.size()) ? std::string(kVirtualPortItem)
                                                              : m_deviceNames[static_cast<std::size_t>(item)]);
    m.state.SelectedPort = deviceOfItem(item);
}

void PortCommands::connectPort()
{
    m_choiceAtStart = false;
    m.guard.run([this] {
        // Without a choice, the first port of the list as it is shown now.
        if (!m_chosenPort) {
            choose(0);
            m_views.ports.selectPort(0);
        }
        const std::optional<int> item = itemOf(*m_chosenPort);
        if (!item) {
            // Refused before anything is closed: the program stays as it was.
            reportConnectFailure({.cause = *m_chosenPort + ": not among the ports now"});
            return;
        }
        m.state.SelectedPort = deviceOfItem(*item);
        m_connected = m.link.connect(m.state.SelectedPort);
        if (!m_connected) {
            reportConnectFailure(m.link.out().openFailure().value_or(OpenFailure{.cause = *m_chosenPort}));
            return;
        }
        remember(*m_chosenPort);
        for (const BarReset& reset : kConnectResets)
            m_views.sound.setPosition(reset.bar, reset.position);
    });
}

void PortCommands::reportConnectFailure(const OpenFailure& failure)
{
    m.guard.report(std::runtime_error(failure.cause), failure.text);
}

void PortCommands::disconnectPort()
{
    m_connected = false;
    m.link.disconnect();
}

void PortCommands::refreshPorts()
{
    m.guard.run([this] { ask(Asked::Refresh); });
}

}  // namespace pomelux
