#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pomelux {

/// Ends every system exclusive message.
inline constexpr std::uint8_t kSysExEnd = 0xF7;

/// What every system exclusive message of the module's own begins with: F0, the maker (43), the
/// module's device and model (79 09) and its command group (11).
inline constexpr std::array<std::uint8_t, 5> kModuleSysExHeader{0xF0, 0x43, 0x79, 0x09, 0x11};

/// A message of the module's own: the header, `body`, F7.
template <std::size_t N>
constexpr std::array<std::uint8_t, kModuleSysExHeader.size() + N + 1> moduleSysEx(const std::array<std::uint8_t, N>& body)
{
    std::array<std::uint8_t, kModuleSysExHeader.size() + N + 1> message{};
    for (std::size_t i = 0; i < kModuleSysExHeader.size(); ++i)
        message[i] = kModuleSysExHeader[i];
    for (std::size_t i = 0; i < N; ++i)
        message[kModuleSysExHeader.size() + i] = body[i];
    message.back() = kSysExEnd;
    return message;
}

}  // namespace pomelux
