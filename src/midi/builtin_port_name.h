#pragma once

#include <string_view>

namespace pomelux {

/// The built-in module's port, named after its voice: preparing, ready, or missing (the module
/// then sings "Voice Oohs").
inline constexpr std::string_view kBuiltinPortName = "Pomelux 内蔵音源";
inline constexpr std::string_view kBuiltinPreparingPortName = "Pomelux 内蔵音源（声を準備中）";
inline constexpr std::string_view kBuiltinVoicelessPortName = "Pomelux 内蔵音源（声なし）";

/// The name a port is chosen and remembered by. The built-in module's names are one port: its
/// name changes as its voice gets ready, and the user's choice of it must not.
constexpr std::string_view portIdentity(std::string_view name)
{
    if (name == kBuiltinPreparingPortName || name == kBuiltinVoicelessPortName)
        return kBuiltinPortName;
    return name;
}

}  // namespace pomelux
