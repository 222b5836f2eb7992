/*
 * Turns finished listings into plain names for the askers, while a map of name to backend lets
 * show() rebuild full ports from those names.
 */
#include "devices/system_port_lister.h"

namespace pomelux {

SystemPortLister::SystemPortLister(SystemMidiOut& out, Start start)
    : m_out(out),
      m_listings([this] { return m_out.listing(); },
                 [this](std::vector<SystemMidiOut::Port> ports, std::vector<Listed> askers) { listed(ports, askers); },
                 start)
{
}

void SystemPortLister::listed(const std::vector<SystemMidiOut::Port>& ports, const std::vector<Listed>& askers)
{
    std::vector<std::string> names;
    for (const SystemMidiOut::Port& port : ports) {
        // Entries are never erased, so names from an older listing still resolve in show().
        m_backendOf[port.name] = port.backend;
        names.push_back(port.name);
    }
    // Answered after the map is filled, so an asker may call show() straight away.
    for (const Listed& answer : askers)
        answer(names);
}

void SystemPortLister::show(const std::vector<std::string>& names)
{
    std::vector<SystemMidiOut::Port> ports;
    for (const std::string& name : names)
        if (const auto found = m_backendOf.find(name); found != m_backendOf.end())
            ports.push_back({found->second, name});
    m_out.show(std::move(ports));
}

}  // namespace pomelux
