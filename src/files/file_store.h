#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pomelux {

/// Raised when a file cannot be read or written; the text says which file and why.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The files the program reads and writes, named by their path.
class FileStore {
public:
    virtual ~FileStore() = default;

    /// Whether something of that name exists now.
    virtual bool exists(const std::string& path) const = 0;

    /// The whole file; throws FileError when it cannot be read or holds more than `maxBytes`.
    virtual std::vector<std::uint8_t> read(const std::string& path, std::size_t maxBytes) = 0;

    /// Replaces the file with `bytes` as a whole: on a failure (FileError) an earlier file of that
    /// name stays as it was.
    virtual void write(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace pomelux
