#include "devices/system_port_lister.h"

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <thread>

namespace pomelux {

// What a listing's thread hands its ports to: the receiver lives on the lister's thread and is
// gone, with whatever was posted to it, once the lister is.
struct SystemPortLister::Mailbox {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

SystemPortLister::SystemPortLister(SystemMidiOut& out, Start start)
    : m_out(out), m_begun(start == Start::Now), m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->receiver = new QObject;
}

SystemPortLister::~SystemPortLister()
{
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(m_mailbox->mutex);
        receiver = std::exchange(m_mailbox->receiver, nullptr);
    }
    delete receiver;
}

void SystemPortLister::begin()
{
    m_begun = true;
    if (!m_listing && !m_waiting.empty())
        startListing();
}

void SystemPortLister::list(Listed listed)
{
    m_waiting.push_back(std::move(listed));
    if (m_begun && !m_listing)
        startListing();
}

void SystemPortLister::startListing()
{
    m_listing = true;
    m_answering = std::move(m_waiting);
    m_waiting.clear();
    // A thread per listing, left to itself: a JACK server that hangs holds it, never the program's end.
    std::thread([job = m_out.listing(), mailbox = m_mailbox, this] {
        std::vector<SystemMidiOut::Port> ports = job();
        std::lock_guard lock(mailbox->mutex);
        if (mailbox->receiver)
            QMetaObject::invokeMethod(mailbox->receiver, [this, ports = std::move(ports)]() mutable { listed(std::move(ports)); },
                                      Qt::QueuedConnection);
    }).detach();
}

void SystemPortLister::listed(std::vector<SystemMidiOut::Port> ports)
{
    std::vector<std::string> names;
    for (const SystemMidiOut::Port& port : ports) {
        m_backendOf[port.name] = port.backend;
        names.push_back(port.name);
    }
    std::vector<Listed> answering = std::move(m_answering);
    m_answering.clear();
    m_listing = false;
    if (!m_waiting.empty())
        startListing();
    for (const Listed& answer : answering)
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
