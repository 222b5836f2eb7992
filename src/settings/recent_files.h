#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pomelux {

class SettingsStore;

/// "最近使ったファイル": the project files last opened or saved, most recent first, kept in the
/// settings. Whatever the settings hold, the list has no empty path, no path twice and at most
/// kMostFiles paths.
class RecentFiles {
public:
    static constexpr std::size_t kMostFiles = 8;

    explicit RecentFiles(SettingsStore& store) : m_store(store) {}

    std::vector<std::string> paths() const;
    /// `path` (made absolute) goes first; an earlier place of it in the list is dropped, and so
    /// is the oldest path past kMostFiles.
    void add(const std::string& path);
    void remove(const std::string& path);
    /// "一覧を消去".
    void clear();

private:
    void keep(std::vector<std::string> paths);

    SettingsStore& m_store;
};

}  // namespace pomelux
