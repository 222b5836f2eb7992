#pragma once

#include "files/file_store.h"
#include "files/load_progress.h"

namespace pomelux {

/// The file system. Only regular files are read or replaced: a device, a FIFO, a socket or a
/// directory of the name, or at the end of its symbolic links, is refused as it stands, before
/// it could block a read or be replaced. A write goes to a temporary file beside the file it
/// replaces, which is renamed over it only once every byte is on disk; through a symbolic link,
/// the file the link leads to is the one replaced, and the link stays a link.
class DiskFileStore final : public FileStore {
public:
    bool exists(const std::string& path) const override;
    std::vector<std::uint8_t> read(const std::string& path, std::size_t maxBytes) override;
    void write(const std::string& path, std::span<const std::uint8_t> bytes) override;

    /// As `read`, telling `progress` the share read after each stretch.
    static std::vector<std::uint8_t> readRegularFile(const std::string& path, std::size_t maxBytes,
                                                     const LoadProgress& progress);
    /// "128 MB": a limit in the window's words.
    static std::string sizeText(std::size_t bytes);
};

}  // namespace pomelux
