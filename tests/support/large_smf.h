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

/// A format-0 Standard MIDI File of about `bytes` bytes, made in memory: one track of events of
/// one shape (note-ons alternate between a velocity of 100 and 0, so every note ends).
inline Bytes largeSmf(std::size_t bytes, SmfEventShape shape = SmfEventShape::NoteOns)
{
    const std::size_t eventSize = shape == SmfEventShape::NoteOns ? 4 : 2;
    Bytes track;
    track.reserve(bytes + 8);
    if (shape == SmfEventShape::RunningPrograms)
        track.insert(track.end(), {0x00, 0xC0, 0x00});
    for (std::size_t n = 0; track.size() + eventSize + 4 <= bytes; ++n) {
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
