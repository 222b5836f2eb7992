#pragma once

#include "session/command_context.h"
#include "session/port_lister.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pomelux {

class SettingsStore;
class SoundControls;
struct OpenFailure;

/// The port list's last item, after the devices: the virtual output (device −1).
inline constexpr std::string_view kVirtualPortItem = "Pomelux（仮想ポート）";

/// The port list of the MIDI port panel.
class PortControls {
public:
    virtual ~PortControls() = default;
    /// Fills the list afresh with the ports in device order; no item is selected afterwards.
    virtual void setPortNames(const std::vector<std::string>& names) = 0;
    /// Shows item `index` as selected, without running the list's change handler.
    virtual void selectPort(int index) = 0;
    /// Shows no item selected, and that the chosen port `name` is not among the ports now.
    virtual void showMissingChoice(const std::string& name) = 0;
};

/// The MIDI port panel's commands: the port list, connect and disconnect, plug and find.
class PortCommands {
public:
    struct Views {
        PortControls& ports;
        SoundControls& sound;      // its effect bars go back to their start on a connect
        SettingsStore& settings;   // the port last chosen or connected, by name
        PortLister* lister = nullptr;  // none: the MidiOut lists its ports itself, at once
    };

    PortCommands(const CommandContext& context, const Views& views);

    /// Shows the virtual port's item at once and asks for the ports; once they are listed, one is
    /// chosen (not opened), unless the user chose one first: the port the user chose or connected
    /// last, when it is listed; otherwise an NSX-39 among them.
    void start();
    /// The user chose item `index` of the port list (−1: none, which asks for the virtual port);
    /// the choice is kept by the item's name while the list changes, and remembered for the next
    /// start.
    void choosePort(int index);
    /// Resets and closes whatever was open, opens the chosen port (without a choice the list's
    /// first item) and zeroes its effects; then moves the effect panel's bars back to their start,
    /// each bar that really moves sending its message. A port that cannot be opened is reported
    /// ("接続できません", the cause on stderr) and nothing more happens.
    void connectPort();
    void disconnectPort();
    /// Lists the ports afresh, the virtual port last; the chosen port stays chosen by its name.
    void refreshPorts();
    /// Plug and find, run every two seconds: while no command and no loop runs, lists the ports
    /// again when an output has appeared or vanished (as "更新" does), and when nothing is
    /// connected chooses an NSX-39 port that has appeared. A connection that has gone is reported
    /// once and closed. Returns whether the list changed by the time it returns.
    ///
    /// A listing that comes while a command or a loop runs is held, never shown under it, and
    /// shown by the next poll after it (or replaced by a later listing).
    bool pollPorts();

private:
    enum class Asked { Start, Refresh, Poll };
    struct Listing {
        Asked asked;
        std::vector<std::string> names;
    };

    /// Asks the lister for the ports; returns whether the list changed before it returned.
    bool ask(Asked asked);
    void listed(Listing listing);
    /// Shows a listing as what it was asked for says; returns whether the list changed.
    bool apply(const Listing& listing);
    /// Makes item `item` the choice (−1 or past the devices: the virtual port).
    void choose(int item);
    /// Chooses the remembered port if it is listed now; returns whether it did.
    bool chooseRemembered();
    void remember(const std::string& name);
    /// Keeps the choice by the port's lasting name, so that a port renamed as it changes state
    /// stays chosen.
    void chooseName(const std::string& name);
    /// Shows the devices' names and the virtual port's item after them.
    void showPorts(std::vector<std::string> names);
    /// Chooses the first NSX-39 port among the devices that `before` did not hold.
    void chooseNewDevice(const std::vector<std::string>& before);
    /// The list's item of that name now (the virtual port's after the devices).
    std::optional<int> itemOf(const std::string& name) const;
    /// The device number that item `item` of the list opens (−1 for the virtual port).
    int deviceOfItem(int item) const;
    /// Selects the chosen port in the list, or shows that it is not there now.
    void showChoice();
    /// A connection whose port has gone is closed and reported once.
    void noticeLostConnection();
    void reportConnectFailure(const OpenFailure& failure);

    CommandContext m;
    Views m_views;
    ImmediatePortLister m_immediate;
    PortLister& m_lister;
    int m_listingsAsked = 0;                  // asked for and not yet come
    bool m_asking = false;                    // inside the lister's list(): what comes is the asker's
    bool m_changedWhileAsking = false;
    bool m_choiceAtStart = false;             // the start's choice waits for the first listing
    std::optional<Listing> m_held;            // came while a command or a loop ran
    bool m_connected = false;                 // a port was opened and not closed since
    std::vector<std::string> m_deviceNames;   // as the port list shows them, before its last item
    std::optional<std::string> m_chosenPort;  // the chosen item's portIdentity; none until one is chosen
};

}  // namespace pomelux
