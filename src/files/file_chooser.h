#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pomelux {

/// The file dialogs of the menu "ファイル(&F)".
enum class FileDialog {
    SaveProject,  // "名前を付けて保存(&A)"
    OpenProject,  // "開く(&O)"
    ExportSmf,    // "SMF出力"
    ExportAudio,  // "音声ファイル出力…"
};

/// The answers to "変更を保存しますか？".
enum class SaveAnswer { Save, Discard, Cancel };

/// The window's file dialogs, and the questions asked before a file or a song is replaced.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    /// The file chosen in `dialog`; nothing when the user cancelled.
    virtual std::optional<std::string> chooseFile(FileDialog dialog) = 0;

    /// Asks `question` with the buttons Yes and No; true on Yes.
    virtual bool confirm(std::string_view question) = 0;

    /// Asks `question` with the buttons 保存, 保存しない and キャンセル.
    virtual SaveAnswer askToSave(std::string_view question) = 0;
};

}  // namespace pomelux
