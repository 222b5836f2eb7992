#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pomelux {

/// Raised when a file cannot be read or written. The text names the file and the cause, for
/// stderr; `reason` says why in the window's words, and is empty where the program has none.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& path, const std::string& cause, std::string reason = {})
        : std::runtime_error(path + ": " + cause), m_path(path), m_reason(std::move(reason))
    {
    }
    const std::string& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

/// The files the program reads and writes, named by their path.
class FileStore {
public:
    virtual ~FileStore() = default;

    /// Whether something of that name exists now (a symbolic link that leads nowhere does).
    virtual bool exists(const std::string& path) const = 0;

    /// The whole file; throws FileError when it cannot be read, is not a regular file or holds
    /// more than `maxBytes`.
    virtual std::vector<std::uint8_t> read(const std::string& path, std::size_t maxBytes) = 0;

    /// Replaces the file with `bytes` as a whole: on a failure (FileError) an earlier file of that
    /// name stays as it was. Anything of that name that is not a regular file is refused.
    virtual void write(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace pomelux
