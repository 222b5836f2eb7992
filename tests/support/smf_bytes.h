#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace pomelux::test {

using Bytes = std::vector<std::uint8_t>;

/// A chunk: its four-letter type, its length, its body.
inline Bytes smfChunk(const char* type, const Bytes& body)
{
    Bytes chunk(type, type + 4);
    const auto length = static_cast<std::uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<std::uint8_t>(length >> shift));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

/// A Standard MIDI File with these track bodies.
inline Bytes smfFile(int format, std::uint16_t division, std::initializer_list<Bytes> tracks)
{
    Bytes file = smfChunk("MThd", {0, static_cast<std::uint8_t>(format), 0, static_cast<std::uint8_t>(tracks.size()),
                                   static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
    for (const Bytes& track : tracks) {
        const Bytes chunk = smfChunk("MTrk", track);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

/// The program's own export of two phrases: あ (96 ticks, gap 10) and い (200 ticks), a phrase
/// gap of 20, then か (384 ticks).
inline const Bytes kExportedSmf{
    0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x60,
    0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x0B, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00,
    0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x41,
    0x80, 0x00, 0xF0, 0x08, 0x43, 0x79, 0x09, 0x11, 0x0A, 0x00, 0x00, 0xF7, 0x00, 0x90, 0x48, 0x7F, 0x80, 0x60, 0x80, 0x48, 0x00,
    0x00, 0xF0, 0x08, 0x43, 0x79, 0x09, 0x11, 0x0A, 0x00, 0x01, 0xF7, 0x0A, 0x90, 0x4A, 0x7F, 0x81, 0x48, 0x80, 0x4A, 0x00,
    0x00, 0xF0, 0x08, 0x43, 0x79, 0x09, 0x11, 0x0A, 0x00, 0x05, 0xF7, 0x14, 0x90, 0x3C, 0x7F, 0x83, 0x00, 0x80, 0x3C, 0x00,
    0x00, 0xFF, 0x2F, 0x00,
};

/// What the exported file plays, in milliseconds at 5.2083 ms a tick.
struct TimedText {
    double ms;
    const char* bytes;
};
inline const std::vector<TimedText> kExportedSmfPlays{
    {0, "F0 43 79 09 11 0A 00 00 F7"},       {0, "90 48 7F"},
    {500, "80 48 00"},                       {500, "F0 43 79 09 11 0A 00 01 F7"},
    {552.083, "90 4A 7F"},                   {1593.75, "80 4A 00"},
    {1593.75, "F0 43 79 09 11 0A 00 05 F7"}, {1697.917, "90 3C 7F"},
    {3697.917, "80 3C 00"},
};
inline constexpr double kExportedSmfEndsMs = 3697.917;

}  // namespace pomelux::test
