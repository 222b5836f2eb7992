#pragma once

#include "support/smf_bytes.h"

#include <cstddef>
#include <cstdint>

namespace pomelux::test {

/// The events of a generated file, by their size in the file.
enum class SmfEventShape {
    NoteOns,         // a delta of one tick, the status, note and velocity: four bytes a note-on
    RunningPrograms, // a delta of zero and one data byte under running status: two bytes a message
};

/// A format-0 Standard MIDI File of at most `bytes` bytes and within an event of it, made in
/// memory: one track of events of one shape (note-ons alternate between a velocity of 100 and 0,
/// so every note ends).
inline Bytes largeSmf(std::size_t bytes, SmfEventShape shape = SmfEventShape::NoteOns)
{
    constexpr std::size_t kFraming = 14 + 8 + 4;  // the header chunk, the track's header, its end
    const std::size_t eventSize = shape == SmfEventShape::NoteOns ? 4 : 2;
    Bytes track;
    track.reserve(bytes);
    if (shape == SmfEventShape::RunningPrograms)
        track.insert(track.end(), {0x00, 0xC0, 0x00});
    for (std::size_t n = 0; kFraming + track.size() + eventSize <= bytes; ++n) {
        const auto data = static_cast<std::uint8_t>(n % 128);
        if (shape == SmfEventShape::NoteOns)
            track.insert(track.end(), {0x01, 0x90, static_cast<std::uint8_t>(36 + n / 2 % 48),
                                       static_cast<std::uint8_t>(n % 2 == 0 ? 100 : 0)});
        else
            track.insert(track.end(), {0x00, data});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return smfFile(0, 480, {track});
}

}  // namespace pomelux::test
