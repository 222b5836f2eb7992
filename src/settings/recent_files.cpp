/*
 * Keeps a most-recent-first list of file paths under one settings key. No copy is held between
 * calls: adding and removing read the list through paths(), which filters what the store holds,
 * then write the edited result back through keep().
 */
#include "settings/recent_files.h"

#include "settings/settings_store.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace pomelux {

namespace {

constexpr std::string_view kKey = "files/recent";

std::string absolute(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path made = std::filesystem::absolute(path, error);
    return error ? path : made.lexically_normal().string();
}

}  // namespace

std::vector<std::string> RecentFiles::paths() const
{
    std::vector<std::string> paths;
    for (const std::string& path : m_store.texts(kKey)) {
        // Counts accepted paths only, so blanks and repeats in the store use up no places.
        if (paths.size() == kMostFiles)
            break;
        if (!path.empty() && std::ranges::find(paths, path) == paths.end())
            paths.push_back(path);
    }
    return paths;
}

void RecentFiles::add(const std::string& path)
{
    if (path.empty())  // no file: "新規" leaves the song without one
        return;
    const std::string made = absolute(path);
    std::vector<std::string> paths = this->paths();
    // Erasing first turns a repeat into a move: adding B to A, B, C gives B, A, C.
    std::erase(paths, made);
    paths.insert(paths.begin(), made);
    keep(std::move(paths));
}

void RecentFiles::remove(const std::string& path)
{
    std::vector<std::string> paths = this->paths();
    std::erase(paths, path);
    keep(std::move(paths));
}

void RecentFiles::clear() { m_store.setTexts(kKey, {}); }

void RecentFiles::keep(std::vector<std::string> paths)
{
    if (paths.size() > kMostFiles)
        paths.resize(kMostFiles);
    m_store.setTexts(kKey, paths);
}

}  // namespace pomelux
