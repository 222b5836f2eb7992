#pragma once

#include <cstring>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace pomelux::test {

/// Names that are not regular files, made in a test's own directory.
enum class Special { Fifo, Socket, Directory, Device };

/// Makes `kind` at `path`; false where the system refuses. The device is a twin of /dev/full
/// (writes fail with "no space"), made only where the test may make device nodes (as root):
/// a test that replaced it would replace its own node, never the system's.
inline bool makeSpecial(Special kind, const std::string& path)
{
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(path.c_str(), 0644) == 0;
    case Special::Directory:
        return ::mkdir(path.c_str(), 0755) == 0;
    case Special::Device:
        return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 7)) == 0;
    case Special::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
    }
    return false;
}

inline const char* specialName(Special kind)
{
    constexpr const char* kNames[] = {"a FIFO", "a socket", "a directory", "a device"};
    return kNames[static_cast<int>(kind)];
}

/// What is at `path` itself (a link is not followed): its inode, type and device number.
struct NodeIdentity {
    ino_t inode;
    mode_t type;
    dev_t device;
    bool operator==(const NodeIdentity&) const = default;
};

inline std::optional<NodeIdentity> identityOf(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return NodeIdentity{status.st_ino, status.st_mode & S_IFMT, status.st_rdev};
}

}  // namespace pomelux::test
