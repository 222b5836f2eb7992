// libFuzzer target: any bytes either read as a file and tempo-map cleanly, or are refused with
// SmfError; nothing else may escape, crash or trip a sanitizer.
#include "files/smf_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const pomelux::StandardMidiFile file = pomelux::SmfReader::read(std::vector<std::uint8_t>(data, data + size));
        const pomelux::MidiSchedule schedule = pomelux::tempoMapped(file);
        std::int64_t last = 0;
        std::size_t sysEx = 0;
        for (const pomelux::TimedMessage& message : schedule.messages) {
            if (message.microseconds() < last || message.microseconds() > schedule.endMicroseconds)
                __builtin_trap();
            if (message.isSysEx()) {
                const std::span<const std::uint8_t> bytes = schedule.sysEx(sysEx++);
                if (bytes.size() < 2 || bytes.front() != 0xF0 || bytes.back() != 0xF7)
                    __builtin_trap();
            }
            last = message.microseconds();
        }
        if (sysEx != schedule.sysExEnds.size())
            __builtin_trap();
    } catch (const pomelux::SmfError&) {
    }
    return 0;
}
