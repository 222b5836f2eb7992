#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace pomelux {

/// One of the program's own libraries (the voice-send plugin, the built-in module): in the build
/// folder beside the program, installed in the program's private library folder; nullopt when
/// it is in neither.
std::optional<std::filesystem::path> findPrivateLibrary(std::string_view fileName);

}  // namespace pomelux
