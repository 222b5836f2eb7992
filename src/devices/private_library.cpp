/*
 * Looks for a library beside the running executable first, then in the configured folder relative
 * to it, whatever the working directory.
 */
#include "devices/private_library.h"

#include <system_error>

namespace pomelux {

namespace {

std::optional<std::filesystem::path> existing(const std::filesystem::path& path)
{
    std::error_code error;
    // With an error code, a missing or unreadable path gives false instead of throwing.
    if (std::filesystem::is_regular_file(path, error))
        return path;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> findPrivateLibrary(std::string_view fileName)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    const std::filesystem::path folder = program.parent_path();
    if (auto built = existing(folder / fileName))
        return built;
    // Folds any ".." in the joined path as text, without following links.
    return existing((folder / POMELUX_PRIVATE_LIBRARIES_FROM_PROGRAM / fileName).lexically_normal());
}

}  // namespace pomelux
