#pragma once

namespace pomelux::keys {

// The piano's keys by their Qt key codes, so that the core needs no Qt. A letter has one code
// whatever Shift says; a keypad digit has its main-row digit's code (Qt adds a keypad modifier).
inline constexpr int kSpace = 0x20;
inline constexpr int k1 = 0x31;
inline constexpr int k2 = 0x32;
inline constexpr int k3 = 0x33;
inline constexpr int k4 = 0x34;
inline constexpr int k5 = 0x35;
inline constexpr int kB = 0x42;
inline constexpr int kC = 0x43;
inline constexpr int kD = 0x44;
inline constexpr int kG = 0x47;
inline constexpr int kH = 0x48;
inline constexpr int kJ = 0x4A;
inline constexpr int kK = 0x4B;
inline constexpr int kM = 0x4D;
inline constexpr int kN = 0x4E;
inline constexpr int kS = 0x53;
inline constexpr int kV = 0x56;
inline constexpr int kX = 0x58;
inline constexpr int kZ = 0x5A;

}  // namespace pomelux::keys
