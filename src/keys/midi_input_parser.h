#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace pomelux {

/// Bytes as a MIDI input delivers them, in pieces of any size, become whole channel messages
/// (packed as `packShort` packs them), with running status. Everything else the keyboard sends
/// is dropped whole: system exclusive, system common messages and the real-time bytes, which
/// may sit inside a message without breaking it. Real-time bytes are dropped rather than passed
/// on: forwarded Active Sensing would make the module silence its notes once the keyboard goes
/// away, a forwarded System Reset would reset it, and a clock means nothing to a singer. A
/// status byte that cuts a message short drops the partial message; no broken message leaves.
class MidiInputParser {
public:
    using Emit = std::function<void(std::uint32_t packed)>;

    void feed(std::span<const std::uint8_t> bytes, const Emit& emit);

private:
    void takeStatus(std::uint8_t status);
    void takeData(std::uint8_t data, const Emit& emit);

    std::uint8_t m_status = 0;  // the running channel status; 0 while there is none
    std::uint8_t m_data[2]{};
    std::size_t m_dataCount = 0;
    std::size_t m_skipCount = 0;  // data bytes of a system common message still to drop
    bool m_inSysEx = false;
};

}  // namespace pomelux
