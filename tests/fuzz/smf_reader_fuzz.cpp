// libFuzzer target: any bytes either read as a file and tempo-map cleanly, or are refused with
// SmfError; nothing else may escape, crash or trip a sanitizer.
#include "files/smf_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const pomelux::StandardMidiFile file = pomelux::SmfReader::read(std::span(data, size));
        const pomelux::MidiSchedule schedule = pomelux::tempoMapped(file);
        std::int64_t last = 0;
        for (const pomelux::TimedMessage& message : schedule.messages) {
            if (message.bytes.empty() || message.microseconds < last || message.microseconds > schedule.endMicroseconds)
                __builtin_trap();
            last = message.microseconds;
        }
    } catch (const pomelux::SmfError&) {
    }
    return 0;
}
