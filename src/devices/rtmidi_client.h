#pragma once

#include <RtMidi.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace pomelux {

/// Once an error callback is set, RtMidi reports its errors there instead of throwing them (a
/// failed openVirtualPort leaves no other trace), so the callback is the only way to learn that
/// an open failed. Warnings are not failures.
inline void noteRtMidiError(RtMidiError::Type type, const std::string&, void* failed)
{
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
        *static_cast<bool*>(failed) = true;
}

/// An ALSA RtMidiIn or RtMidiOut named `name` that reports its failures into `failed`.
/// Constructing a client throws when there is no sequencer device: the callback can only be set
/// on a client that exists. Without the device alsa-lib and RtMidi would print their failure to
/// stderr at every listing, so the client is not even tried.
template <typename Client>
std::unique_ptr<Client> makeAlsaClient(const char* name, bool& failed)
{
    constexpr const char* kSequencerDevice = "/dev/snd/seq";
    if (::access(kSequencerDevice, R_OK | W_OK) != 0)
        throw std::runtime_error("no ALSA sequencer");
    auto client = std::make_unique<Client>(RtMidi::LINUX_ALSA, name);
    client->setErrorCallback(noteRtMidiError, &failed);
    return client;
}

/// The ports an ALSA client of this kind sees now, by RtMidi's names; none without a sequencer.
template <typename Client>
std::vector<std::string> alsaPortNames(const char* clientName)
{
    std::vector<std::string> names;
    try {
        bool failed = false;
        auto client = makeAlsaClient<Client>(clientName, failed);
        const unsigned count = client->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name = client->getPortName(i);
            // A port that went away between counting and naming reads as "".
            if (!name.empty())
                names.push_back(std::move(name));
        }
    } catch (const std::exception&) {
        // No sequencer device: no ports.
    }
    return names;
}

/// Closes and lets go of an RtMidi client; a close that fails has nothing left to tell.
template <typename Client>
void closeAlsaClient(std::unique_ptr<Client>& device)
{
    if (!device)
        return;
    try {
        device->closePort();
    } catch (const std::exception&) {
    }
    device.reset();
}

}  // namespace pomelux
