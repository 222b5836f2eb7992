#pragma once

#include "files/file_chooser.h"
#include "session/command_context.h"
#include "settings/recent_files.h"

#include <functional>
#include <optional>
#include <string>

namespace pomelux {

class FileStore;
class KanaControls;
class PhraseControls;
class SettingsStore;

/// The file menu's commands: the bank as a project file or a Standard MIDI File.
class FileCommands {
public:
    struct Views {
        FileChooser& chooser;
        FileStore& store;
        PhraseControls& phrases;
        KanaControls& kana;  // the Score display, emptied by new and open
        SettingsStore& settings;  // the recent files
    };

    FileCommands(const CommandContext& context, const Views& views)
        : m(context), m_views(views), m_recent(views.settings)
    {
    }

    /// "名前を付けて保存(&A)": the whole bank into the chosen file, asking before one is replaced.
    void saveProjectAs();
    /// "開く(&O)": empties the Score and the lyric list, then reads the chosen file into the bank
    /// and the lyric boxes: all of it, or nothing when any of it fails.
    void openProject();
    /// "開く(&O)" with `path` already chosen, as for a song named on the command line: the same
    /// emptying, the same all-or-nothing read and the same "読み込みエラー！".
    void openProjectFile(const std::string& path);
    /// "新規(&N)": the Score, the lyric list, the lyric boxes and the whole bank emptied.
    void newProject();
    /// "SMF出力": the bank as a Standard MIDI File; nothing at all when no phrase holds a syllable.
    void exportSmf();

    /// "最近使ったファイル": the project files last opened or saved, most recent first.
    std::vector<std::string> recentFiles() const { return m_recent.paths(); }
    /// One of the recent files chosen: opened as "開く(&O)" opens it; a file that is no longer
    /// there leaves the list with a message, and nothing else changes.
    void openRecentFile(const std::string& path);
    /// "一覧を消去".
    void clearRecentFiles() { m_recent.clear(); }

private:
    /// A save dialog's choice, kept only when no file of that name exists or the user agrees to
    /// replace it.
    std::optional<std::string> chooseFileToWrite(FileDialog dialog);
    /// What both open commands do; `choosePath` runs inside the guard, where a dialog's failure
    /// is reported like the file's.
    void openProjectFrom(const std::function<std::optional<std::string>()>& choosePath);
    void emptyScore();

    CommandContext m;
    Views m_views;
    RecentFiles m_recent;
};

}  // namespace pomelux
