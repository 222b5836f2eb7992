#pragma once

#include "files/file_chooser.h"
#include "session/command_context.h"
#include "settings/recent_files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pomelux {

class FileStore;
class KanaControls;
class PhraseControls;
class SettingsStore;

/// Where the window shows the song: the file in use and whether the bank changed since.
class SongView {
public:
    virtual ~SongView() = default;
    /// `path` is empty while no file is in use.
    virtual void showSong(const std::string& path, bool changed) = 0;
};

/// The file menu's commands: the bank as a project file or a Standard MIDI File. They know the
/// file in use (set by an open and a save, cleared by new) and whether the bank would be saved
/// otherwise than it was saved or opened.
class FileCommands {
public:
    struct Views {
        FileChooser& chooser;
        FileStore& store;
        PhraseControls& phrases;
        KanaControls& kana;  // the Score display, emptied by new and open
        SongView& song;
        SettingsStore& settings;  // the recent files
    };

    FileCommands(const CommandContext& context, const Views& views);

    /// "保存(&S)": the bank into the file in use, without a question; "名前を付けて保存(&A)" when
    /// there is none, or when it is an old-form file, which the program never writes.
    void saveProject();
    /// "名前を付けて保存(&A)": the whole bank into the chosen file, asking before one is replaced;
    /// that file is in use from then on.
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

    /// When the bank changed, asks "変更を保存しますか？" and saves on 保存. True when what was
    /// asked may go on: nothing changed, 保存しない, or a save that succeeded.
    bool offerToSave();
    /// Whether the bank would be saved otherwise than it was saved or opened (or began).
    bool changed() const;
    /// The file in use; empty when there is none.
    const std::string& songPath() const { return m_songPath; }
    /// Tells the window the file in use and whether the bank changed.
    void showSong();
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
    /// The bank into `path`, which is in use from then on; true when it was written.
    bool saveTo(const std::function<std::optional<std::string>()>& choosePath);
    bool saveInPlace();
    bool saveWithDialog();
    /// The current bank is the saved one of `path`.
    void useSong(const std::string& path);

    CommandContext m;
    Views m_views;
    RecentFiles m_recent;
    std::string m_songPath;
    std::vector<std::uint8_t> m_savedContent;  // the bank as it was saved, opened or began
};

}  // namespace pomelux
