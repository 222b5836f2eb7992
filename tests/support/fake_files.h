#pragma once

#include "files/file_chooser.h"
#include "files/file_store.h"
#include "session/file_commands.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pomelux::test {

/// The file dialogs and the question, answered as set in advance; remembers what was asked.
class FakeFileChooser : public FileChooser {
public:
    std::optional<std::string> chooseFile(FileDialog dialog) override
    {
        asked.push_back(dialogName(dialog));
        if (whileOpen)
            whileOpen();
        return chosen;
    }
    bool confirm(std::string_view question) override
    {
        asked.push_back(std::string(question));
        return answer;
    }
    SaveAnswer askToSave(std::string_view question) override
    {
        asked.push_back(std::string(question));
        return saveAnswer;
    }

    static std::string dialogName(FileDialog dialog)
    {
        switch (dialog) {
        case FileDialog::SaveProject:
            return "SaveDialog1";
        case FileDialog::OpenProject:
            return "OpenDialog1";
        case FileDialog::ExportSmf:
            return "SaveDialog2";
        case FileDialog::ExportAudio:
            return "SaveDialog4";
        }
        return "?";
    }

    std::optional<std::string> chosen;  // nothing: the user cancels
    bool answer = true;                 // to every yes-or-no question
    SaveAnswer saveAnswer = SaveAnswer::Discard;  // a command on a changed bank goes on, unsaved
    std::vector<std::string> asked;     // dialogs by name, questions by text
    std::function<void()> whileOpen;    // runs while a file dialog would be up
};

/// The title's song, as last shown.
class FakeSongView : public SongView {
public:
    void showSong(const std::string& shownPath, bool shownChanged) override
    {
        path = shownPath;
        changed = shownChanged;
    }

    std::string path;
    bool changed = false;
};

/// Files in memory, by path; writes and reads can be made to fail.
class FakeFileStore : public FileStore {
public:
    bool exists(const std::string& path) const override { return files.contains(path); }
    std::vector<std::uint8_t> read(const std::string& path, std::size_t maxBytes) override
    {
        const auto file = files.find(path);
        if (file == files.end() || file->second.size() > maxBytes)
            throw FileError(path, "cannot be read");
        return file->second;
    }
    void write(const std::string& path, std::span<const std::uint8_t> bytes) override
    {
        if (failWrites)
            throw FileError(path, "no space left on device");
        files[path].assign(bytes.begin(), bytes.end());
    }

    std::map<std::string, std::vector<std::uint8_t>> files;
    bool failWrites = false;
};

}  // namespace pomelux::test
