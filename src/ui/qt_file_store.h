#pragma once

#include "files/file_store.h"

namespace pomelux {

/// The file system through Qt. A write goes to a temporary file beside the target, which
/// replaces the target only once every byte is on disk (QSaveFile).
class QtFileStore : public FileStore {
public:
    bool exists(const std::string& path) const override;
    std::vector<std::uint8_t> read(const std::string& path, std::size_t maxBytes) override;
    void write(const std::string& path, std::span<const std::uint8_t> bytes) override;
};

}  // namespace pomelux
