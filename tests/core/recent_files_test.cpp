/*
 * Checks the recent-files list against an in-memory settings store. Most tests put a list under
 * "files/recent", build a RecentFiles on that store, change it and compare what paths() gives. The
 * table test also builds a second RecentFiles on the same store, so a change that stayed in the
 * first object and was not written back would show. Other tests cover a relative path, stored
 * lists that break the rules and a store with no list.
 */
#include "settings/recent_files.h"
#include "support/fake_settings_store.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Paths = std::vector<std::string>;

// Both ends are included, so numbered(1, 8) is eight paths. As a recent list, 1 is the newest and
// 8 the oldest.
Paths numbered(int first, int last)
{
    Paths paths;
    for (int k = first; k <= last; ++k)
        paths.push_back("/songs/" + std::to_string(k) + ".kns");
    return paths;
}

TEST(RecentFiles, KeepTheMostRecentFirstEachPathOnceAndAtMostEight)
{
    const struct {
        const char* what;
        Paths before;
        std::function<void(RecentFiles&)> change;
        Paths after;
    } cases[] = {
        {"the first", {}, [](RecentFiles& r) { r.add("/songs/a.kns"); }, {"/songs/a.kns"}},
        {"a new one goes first", {"/songs/a.kns"}, [](RecentFiles& r) { r.add("/songs/b.kns"); },
         {"/songs/b.kns", "/songs/a.kns"}},
        {"one opened again moves first", {"/songs/a.kns", "/songs/b.kns", "/songs/c.kns"},
         [](RecentFiles& r) { r.add("/songs/c.kns"); }, {"/songs/c.kns", "/songs/a.kns", "/songs/b.kns"}},
        {"the first opened again stays", {"/songs/a.kns", "/songs/b.kns"}, [](RecentFiles& r) { r.add("/songs/a.kns"); },
         {"/songs/a.kns", "/songs/b.kns"}},
        {"the ninth drops the oldest", numbered(1, 8), [](RecentFiles& r) { r.add("/songs/new.kns"); },
         [] {
             // The expected list is the new path followed by 1 to 7: eight entries again, with 8,
             // the oldest, pushed out.
             Paths after{"/songs/new.kns"};
             const Paths kept = numbered(1, 7);
             after.insert(after.end(), kept.begin(), kept.end());
             return after;
         }()},
        {"the same path spelt longer", {"/songs/a.kns"}, [](RecentFiles& r) { r.add("/songs/./old/../a.kns"); },
         {"/songs/a.kns"}},
        {"removed", {"/songs/a.kns", "/songs/b.kns"}, [](RecentFiles& r) { r.remove("/songs/a.kns"); },
         {"/songs/b.kns"}},
        {"removing one not there", {"/songs/a.kns"}, [](RecentFiles& r) { r.remove("/songs/z.kns"); },
         {"/songs/a.kns"}},
        {"cleared", numbered(1, 5), [](RecentFiles& r) { r.clear(); }, {}},
        {"no file, as after new: a full list keeps all eight", numbered(1, 8), [](RecentFiles& r) { r.add(""); },
         numbered(1, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSettingsStore store;
        // The list is stored before RecentFiles is built, so the case starts as a program would
        // with settings left from an earlier run.
        store.lists["files/recent"] = c.before;
        RecentFiles recent(store);
        c.change(recent);
        EXPECT_EQ(recent.paths(), c.after);
        EXPECT_EQ(RecentFiles(store).paths(), c.after) << "kept for the next start";
    }
}

TEST(RecentFiles, ARelativePathIsKeptAbsoluteSoThatItOpensFromAnyFolder)
{
    FakeSettingsStore store;
    RecentFiles recent(store);
    recent.add("song.kns");
    // The expected path is worked out from the test's own working directory, so the result does
    // not depend on where the tests are run.
    EXPECT_THAT(recent.paths(), ElementsAre((std::filesystem::current_path() / "song.kns").string()));
}

TEST(RecentFiles, SettingsEditedByHandOrDamagedGiveAListByTheRules)
{
    FakeSettingsStore store;
    Paths left = numbered(1, 10);
    left.insert(left.begin() + 1, "");
    // The stored list is now 1, "", 2, 1, 3, 4 and so on up to 10. Dropping the blank and the
    // repeat leaves 1 to 10, and the limit cuts that to 1 to 8.
    left.insert(left.begin() + 3, "/songs/1.kns");
    store.lists["files/recent"] = left;
    RecentFiles recent(store);
    EXPECT_EQ(recent.paths(), numbered(1, 8));

    recent.add("/songs/9.kns");
    // 9 was cut off when the list was read, so it comes in as a new path and pushes out 8. The
    // twelve stored entries are replaced by a list within the limit.
    EXPECT_EQ(store.lists["files/recent"].size(), RecentFiles::kMostFiles);
    EXPECT_EQ(store.lists["files/recent"].front(), "/songs/9.kns");
}

TEST(RecentFiles, NoSettingsAtAllIsAnEmptyList)
{
    FakeSettingsStore store;
    EXPECT_TRUE(RecentFiles(store).paths().empty());
}

}  // namespace
}  // namespace pomelux::test
