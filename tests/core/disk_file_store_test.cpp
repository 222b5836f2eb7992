// The program's files on the real file system, in a directory of the test's own: only regular
// files are read or replaced, whatever else a name or its links lead to.

#include "files/disk_file_store.h"
#include "support/hang_guard.h"
#include "support/special_files.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pomelux::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const Bytes kNew{'n', 'e', 'w'};

// GoogleTest builds a new fixture for each test, so no test sees the files or links of another.
class DiskFileStoreTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return m_dir / name; }

    void writeText(const std::string& file, const std::string& text) const { std::ofstream(file) << text; }
    std::string textOf(const std::string& file) const
    {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> namesIn(const fs::path& directory) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    /// The FileError that `run` throws; fails the test when it throws none.
    template <typename Run>
    FileError failureOf(Run run)
    {
        try {
            run();
        } catch (const FileError& error) {
            return error;
        }
        ADD_FAILURE() << "no FileError";
        // ADD_FAILURE records the failure but does not leave the function, so a value is still
        // needed. Its empty path and reason then fail the caller's comparisons too.
        return FileError("", "");
    }

    TemporaryDirectory m_dir;
    DiskFileStore store;
};

// One thing that is not a regular file, and how the tests reach it. With throughLink the store is
// given a symbolic link to the node, and the reason must still name what the link leads to, not
// the link.
struct SpecialTarget {
    const char* what;
    Special kind;
    bool throughLink;
    const char* reason;
};

const SpecialTarget kSpecialTargets[] = {
    // what                 kind                 link   the reason shown
    {"a FIFO", Special::Fifo, false, "通常のファイルではありません（FIFO）"},
    {"a socket", Special::Socket, false, "通常のファイルではありません（ソケット）"},
    {"a directory", Special::Directory, false, "通常のファイルではありません（フォルダー）"},
    {"a device", Special::Device, false, "通常のファイルではありません（デバイス）"},
    {"a link to a FIFO", Special::Fifo, true, "通常のファイルではありません（FIFO）"},
    {"a link to a device", Special::Device, true, "通常のファイルではありません（デバイス）"},
    {"a link to a directory", Special::Directory, true, "通常のファイルではありません（フォルダー）"},
};

// A rename over whatever the name leads to would replace a device or a FIFO with the file.
TEST_F(DiskFileStoreTest, AWriteOverAnythingButARegularFileIsRefusedAndLeavesItAsItWas)
{
    for (const SpecialTarget& target : kSpecialTargets) {
        SCOPED_TRACE(target.what);
        // Clears what the previous row made. remove_all accepts a name that does not exist, and it
        // removes a symbolic link itself rather than what it points to.
        fs::remove_all(path("special"));
        fs::remove_all(path("chosen"));
        // Making a device node usually needs privileges, so a row that cannot be set up is skipped
        // with a note instead of failing the test.
        if (!makeSpecial(target.kind, path("special"))) {
            std::printf("skipped %s: the system does not let the test make one\n", target.what);
            continue;
        }
        if (target.throughLink)
            fs::create_symlink("special", path("chosen"));
        const std::string chosen = path(target.throughLink ? "chosen" : "special");
        // Both identities are taken before the write; a rename over either name would put a
        // different node there and show up in the comparison below.
        const auto special = identityOf(path("special"));
        const auto link = identityOf(chosen);

        const FileError error = failureOf([&] { store.write(chosen, kNew); });
        // The error carries the path the caller gave, even when the trouble lies behind a link.
        EXPECT_EQ(error.path(), chosen);
        EXPECT_EQ(error.reason(), target.reason);
        EXPECT_EQ(identityOf(path("special")), special) << "still the same node";
        EXPECT_EQ(identityOf(chosen), link);
        // Through a link the directory holds two names, special and chosen, otherwise just
        // special; one more would be a leftover of the refused write.
        EXPECT_EQ(namesIn(m_dir.path()).size(), target.throughLink ? 2u : 1u) << "no temporary file stays behind";
    }
}

TEST_F(DiskFileStoreTest, AWriteThroughLinksReplacesTheFileTheyLeadToAtOnceAndKeepsTheLinks)
{
    fs::create_directory(path("songs"));
    const std::string song = path("songs/song.kns");
    writeText(song, "old");
    // With the common umask of 022 a new file would get mode 0644, so finding 0640 afterwards
    // shows that the mode was carried over from the old file.
    fs::permissions(song, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("songs/song.kns", path("relative"));  // relative to the link's own directory
    fs::create_symlink(path("relative"), path("absolute"));   // a link to that link
    const auto before = identityOf(song);

    // The write has to follow two links, absolute to relative to songs/song.kns, and replace only
    // the file at the end of the chain.
    store.write(path("absolute"), kNew);
    EXPECT_EQ(textOf(song), "new");
    // The new file exists beside the old one until the rename, so the two cannot share an inode. A
    // program that has the old file open keeps reading the old content.
    EXPECT_NE(identityOf(song)->inode, before->inode) << "renamed over, not rewritten in place";
    EXPECT_EQ(fs::read_symlink(path("relative")), "songs/song.kns");
    EXPECT_EQ(fs::read_symlink(path("absolute")), path("relative"));
    EXPECT_EQ(fs::status(song).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read) << "the replaced file's";
    EXPECT_EQ(namesIn(path("songs")), std::vector<std::string>{"song.kns"});
    EXPECT_EQ(namesIn(m_dir.path()), (std::vector<std::string>{"absolute", "relative", "songs"}));
}

TEST_F(DiskFileStoreTest, ALinkThatLeadsNowhereExistsAndAWriteMakesTheFileItNames)
{
    fs::create_symlink("later.kns", path("link"));
    // A link counts as existing even when its target does not; std::filesystem::exists would
    // follow the link and say no.
    EXPECT_TRUE(store.exists(path("link")));
    EXPECT_FALSE(store.exists(path("later.kns")));
    // The target is named relative to the link's directory, so later.kns must appear there and the
    // link must stay a link.
    store.write(path("link"), kNew);
    EXPECT_EQ(textOf(path("later.kns")), "new");
    EXPECT_TRUE(fs::is_symlink(path("link")));
}

TEST_F(DiskFileStoreTest, AWriteIntoAFolderThatIsNotThereSaysSo)
{
    const FileError error = failureOf([&] { store.write(path("gone/song.kns"), kNew); });
    EXPECT_EQ(error.path(), path("gone/song.kns"));
    EXPECT_EQ(error.reason(), "ファイルまたはフォルダーが見つかりません");
    // The reason is the wording for the user, while what() also keeps the text of the system
    // error.
    EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos) << error.what();
}

TEST_F(DiskFileStoreTest, AReadRefusesAnythingButARegularFileWithoutWaitingOnIt)
{
    // A FIFO with no writer blocks an ordinary open for ever.
    HangGuard guard("a read of something that is not a regular file");
    for (const SpecialTarget& target : kSpecialTargets) {
        SCOPED_TRACE(target.what);
        fs::remove_all(path("special"));
        fs::remove_all(path("chosen"));
        if (!makeSpecial(target.kind, path("special")))
            continue;
        if (target.throughLink)
            fs::create_symlink("special", path("chosen"));
        const std::string chosen = path(target.throughLink ? "chosen" : "special");
        // The limit of 1000 bytes plays no part: the kind of file has to be refused before any of
        // its content is read.
        const FileError error = failureOf([&] { store.read(chosen, 1000); });
        EXPECT_EQ(error.path(), chosen);
        EXPECT_EQ(error.reason(), target.reason);
    }
    // /dev/zero needs no privileges to set up, so the device case is covered even where
    // makeSpecial could not make one. Its reason must be the kind of file and not its size.
    EXPECT_EQ(failureOf([&] { store.read("/dev/zero", 1000); }).reason(), "通常のファイルではありません（デバイス）")
        << "a file that never ends";
}

TEST_F(DiskFileStoreTest, AReadTakesAWholeRegularFileUpToItsLimitAndNamesTheLimit)
{
    writeText(path("ten"), "0123456789");
    fs::create_symlink("ten", path("link"));
    // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9, and the
    // message names the limit rather than the size of the file.
    EXPECT_EQ(store.read(path("ten"), 10), (Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    EXPECT_EQ(store.read(path("link"), 10).size(), 10u);
    EXPECT_EQ(failureOf([&] { store.read(path("ten"), 9); }).reason(), "ファイルが大きすぎます（上限 9 バイト）");
    EXPECT_EQ(failureOf([&] { store.read(path("missing"), 10); }).reason(), "ファイルまたはフォルダーが見つかりません");

    std::vector<double> shares;
    // The callback receives the share read so far; ten bytes arrive in one step, so the only
    // report is 1.0.
    DiskFileStore::readRegularFile(path("ten"), 10, [&](double done) { shares.push_back(done); });
    EXPECT_EQ(shares, std::vector<double>{1.0});
}

TEST(DiskFileStoreSizes, AreNamedInTheLargestWholeUnit)
{
    // Units are powers of 1024: 128 << 20 bytes are 128 MB and 3072 are 3 KB, while 1000 falls
    // short of 1024 and stays in bytes.
    EXPECT_EQ(DiskFileStore::sizeText(std::size_t{128} << 20), "128 MB");
    EXPECT_EQ(DiskFileStore::sizeText(std::size_t{1} << 20), "1 MB");
    EXPECT_EQ(DiskFileStore::sizeText(3072), "3 KB");
    EXPECT_EQ(DiskFileStore::sizeText(1000), "1000 バイト");
}

}  // namespace
}  // namespace pomelux::test
