#include "ui/qt_file_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pomelux {

namespace {

QString qtPath(const std::string& path) { return QString::fromStdString(path); }

[[noreturn]] void fail(const std::string& path, const QString& why)
{
    throw FileError(path + ": " + why.toStdString());
}

}  // namespace

bool QtFileStore::exists(const std::string& path) const
{
    // A dangling link is a name that exists too: writing would replace it.
    const QFileInfo info(qtPath(path));
    return info.exists() || info.isSymLink();
}

std::vector<std::uint8_t> QtFileStore::read(const std::string& path, std::size_t maxBytes)
{
    QFile file(qtPath(path));
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    // Read one byte past the limit, so that a file (or a device) that goes on is refused.
    std::vector<std::uint8_t> bytes(maxBytes + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const qint64 got = file.read(reinterpret_cast<char*>(bytes.data() + filled),
                                     static_cast<qint64>(bytes.size() - filled));
        if (got < 0)
            fail(path, file.errorString());
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maxBytes)
        fail(path, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    bytes.resize(filled);
    return bytes;
}

void QtFileStore::write(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // Unbuffered: a buffered QSaveFile (Qt 6.4) drops an error of the flush inside commit() and
    // renames the cut-off file over the old one. So every write reports its own failure, and so
    // does the sync, which commit() would ignore.
    QSaveFile file(qtPath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(path, file.errorString());
    const auto abandon = [&](const QString& why) {
        file.cancelWriting();
        fail(path, why);
    };
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    const auto size = static_cast<qint64>(bytes.size());
    for (qint64 written = 0; written < size;) {
        const qint64 wrote = file.write(data + written, size - written);
        if (wrote <= 0)
            abandon(file.errorString());
        written += wrote;
    }
    if (::fsync(file.handle()) != 0)
        abandon(QString::fromLocal8Bit(std::strerror(errno)));
    // Renames over the target; on a failure the temporary file goes and the target stays.
    if (!file.commit())
        fail(path, file.errorString());
}

}  // namespace pomelux
