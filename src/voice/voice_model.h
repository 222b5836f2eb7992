#pragma once

#include <filesystem>
#include <optional>

namespace pomelux {

/// Where the singing voice's HTS model is: the file POMELUX_VOICE_MODEL names when it is set
/// (nothing if that file is missing, so a test can take the model away), else the system's
/// package, else the copy fetched beside the source tree for builds that are not installed.
std::optional<std::filesystem::path> findVoiceModel();

}  // namespace pomelux
