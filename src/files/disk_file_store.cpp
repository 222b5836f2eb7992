#include "files/disk_file_store.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pomelux {

namespace {

constexpr std::size_t kStretch = std::size_t{1} << 20;  // read at a time, between progress reports
constexpr int kMostLinks = 40;                           // followed before a loop is assumed, as the kernel does

struct ErrorWords {
    int error;
    const char* words;
};

// errno        the window's words
constexpr ErrorWords kErrorWords[] = {
    {ENOENT, "ファイルまたはフォルダーが見つかりません"},
    {ENOTDIR, "ファイルまたはフォルダーが見つかりません"},
    {EACCES, "アクセスが許可されていません"},
    {EPERM, "アクセスが許可されていません"},
    {EROFS, "書き込みできない場所です"},
    {ENOSPC, "ディスクの空きが足りません"},
    {EDQUOT, "ディスクの空きが足りません"},
    {EFBIG, "ファイルが大きすぎます"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {ELOOP, "シンボリックリンクがループしています"},
    {EIO, "ディスクの読み書きに失敗しました"},
};

struct KindWords {
    mode_t type;
    const char* cause;
    const char* words;
};

// type      cause           the window's words
constexpr KindWords kKinds[] = {
    {S_IFDIR, "a directory", "フォルダー"},
    {S_IFCHR, "a device", "デバイス"},
    {S_IFBLK, "a device", "デバイス"},
    {S_IFIFO, "a FIFO", "FIFO"},
    {S_IFSOCK, "a socket", "ソケット"},
};

[[noreturn]] void failWith(const std::string& path, int error)
{
    const auto words = std::find_if(std::begin(kErrorWords), std::end(kErrorWords),
                                    [error](const ErrorWords& entry) { return entry.error == error; });
    throw FileError(path, std::system_category().message(error),
                    words == std::end(kErrorWords) ? std::string() : words->words);
}

void refuseUnlessRegular(const std::string& path, mode_t mode)
{
    if (S_ISREG(mode))
        return;
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [mode](const KindWords& entry) { return (mode & S_IFMT) == entry.type; });
    const bool known = kind != std::end(kKinds);
    throw FileError(path, std::string("not a regular file (") + (known ? kind->cause : "of an unknown kind") + ")",
                    std::string("通常のファイルではありません") + (known ? std::string("（") + kind->words + "）" : ""));
}

[[noreturn]] void refuseAsTooLarge(const std::string& path, std::size_t maxBytes)
{
    throw FileError(path, "larger than " + std::to_string(maxBytes) + " bytes",
                    "ファイルが大きすぎます（上限 " + DiskFileStore::sizeText(maxBytes) + "）");
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

/// The name that `path`'s symbolic links lead to, which may not exist yet.
std::string linkTarget(const std::string& path)
{
    std::filesystem::path name = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat status {};
        if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return name;
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(name, error);
        if (error)
            failWith(path, error.value());
        name = target.is_absolute() ? target : name.parent_path() / target;
    }
    failWith(path, ELOOP);
}

/// A new file beside `target`, made with the permissions a new file gets; its name in `name`.
int createBeside(const std::string& target, std::string& name)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + ".~" + std::to_string(random());
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void writeAll(const std::string& path, int fd, std::span<const std::uint8_t> bytes)
{
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            failWith(path, wrote < 0 ? errno : ENOSPC);
        written += static_cast<std::size_t>(wrote);
    }
}

/// Refuses a target that exists and is not a regular file; its mode when it exists.
std::optional<mode_t> replaceableMode(const std::string& path, const std::string& target)
{
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        failWith(path, errno);
    }
    refuseUnlessRegular(path, status.st_mode);
    return status.st_mode;
}

}  // namespace

std::string DiskFileStore::sizeText(std::size_t bytes)
{
    constexpr std::size_t kKilobyte = 1024;
    constexpr std::size_t kMegabyte = kKilobyte * kKilobyte;
    if (bytes % kMegabyte == 0)
        return std::to_string(bytes / kMegabyte) + " MB";
    if (bytes % kKilobyte == 0)
        return std::to_string(bytes / kKilobyte) + " KB";
    return std::to_string(bytes) + " バイト";
}

bool DiskFileStore::exists(const std::string& path) const
{
    // Without following links: one that leads nowhere is a name that a write would use too.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::vector<std::uint8_t> DiskFileStore::read(const std::string& path, std::size_t maxBytes)
{
    return readRegularFile(path, maxBytes, {});
}

std::vector<std::uint8_t> DiskFileStore::readRegularFile(const std::string& path, std::size_t maxBytes,
                                                         const LoadProgress& progress)
{
    // O_PATH opens nothing: a FIFO cannot block it, a device is not woken. Only what the
    // descriptor itself turns out to be is opened for reading, through the descriptor: a name
    // swapped in the meantime is never reached.
    const Descriptor named(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (named.fd() < 0)
        failWith(path, errno);
    struct stat status {};
    if (::fstat(named.fd(), &status) != 0)
        failWith(path, errno);
    refuseUnlessRegular(path, status.st_mode);
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size > maxBytes)
        refuseAsTooLarge(path, maxBytes);
    const Descriptor file(::open(("/proc/self/fd/" + std::to_string(named.fd())).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0)
        failWith(path, errno);

    // One byte more than the size: a file that grows past the limit while it is read is refused too.
    std::vector<std::uint8_t> bytes(size + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                refuseAsTooLarge(path, maxBytes);
            bytes.resize(std::min(maxBytes + 1, 2 * filled));
        }
        const ssize_t got = ::read(file.fd(), bytes.data() + filled, std::min(kStretch, bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWith(path, errno);
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
        if (progress)
            progress(static_cast<double>(filled) / static_cast<double>(std::max(size, filled)));
    }
    bytes.resize(filled);
    return bytes;
}

void DiskFileStore::write(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::string target = linkTarget(path);
    const std::optional<mode_t> replaced = replaceableMode(path, target);

    std::string temporary;
    const Descriptor file(createBeside(target, temporary));
    if (file.fd() < 0)
        failWith(path, errno);
    try {
        writeAll(path, file.fd(), bytes);
        if (::fsync(file.fd()) != 0)
            failWith(path, errno);
        if (replaced)
            ::fchmod(file.fd(), *replaced & 07777);  // where the file system keeps no modes, the new file's stay
        // Looked at again just before the rename: what was put there meanwhile is not replaced either.
        replaceableMode(path, target);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            failWith(path, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // The rename itself on disk too; a file system that cannot sync a directory has lost nothing.
    const std::string directory = std::filesystem::path(target).parent_path();
    const Descriptor folder(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd() >= 0)
        ::fsync(folder.fd());
}

}  // namespace pomelux
