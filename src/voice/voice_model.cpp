/*
 * Looks for the voice model in up to three places in turn and takes the first that is a regular
 * file, without opening it.
 */
#include "voice/voice_model.h"

#include <cstdlib>
#include <system_error>

namespace pomelux {

namespace {

constexpr const char* kSystemModel = "/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice";

bool isFile(const std::filesystem::path& path)
{
    // With an error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::optional<std::filesystem::path> existing(std::filesystem::path path)
{
    if (isFile(path))
        return path;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> findVoiceModel()
{
    // Returns whatever comes of it: a chosen file that is missing does not fall through to the
    // others.
    if (const char* chosen = std::getenv("POMELUX_VOICE_MODEL"))
        return existing(chosen);
    if (auto system = existing(kSystemModel))
        return system;
#ifdef POMELUX_FETCHED_VOICE_MODEL
    return existing(POMELUX_FETCHED_VOICE_MODEL);
#else
    return std::nullopt;
#endif
}

}  // namespace pomelux
