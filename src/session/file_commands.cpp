/*
 * Saves, opens, clears and exports the phrase bank, and tracks whether it differs from its last
 * saved form. Both save commands end in saveTo and both open commands in openProjectFrom; they
 * differ only in the function that supplies the path. A save or open that succeeds passes through
 * useSong, which moves the file in use and the comparison bytes together. Opening and clearing
 * first go through offerToSave, and restart the undo history once the new bank is in place.
 */
#include "session/file_commands.h"

#include "bank/phrase_controls.h"
#include "files/cp932_text.h"
#include "files/file_store.h"
#include "files/project_file.h"
#include "files/smf_writer.h"
#include "perform/kana_controls.h"
#include "session/command_guard.h"
#include "session/edit_steps.h"
#include "state/main_state.h"

#include <string_view>
#include <vector>

namespace pomelux {

namespace {

constexpr std::string_view kOverwriteQuestion = "上書きしますか？";
constexpr std::string_view kSaveQuestion = "変更を保存しますか？";
constexpr std::string_view kWriteError = "書き込みエラー！";
constexpr std::string_view kReadError = "読み込みエラー！";
constexpr std::string_view kSongSuffix = ".kns";  // the only form the program writes

/// The bank as a save would write it; nothing for a bank that no file can hold.
std::vector<std::uint8_t> contentOf(const PhraseBank& bank)
{
    // An unwritable bank yields empty bytes instead of an exception, so asking whether the bank
    // changed does not fail. Against saved content that is not empty, such a bank counts as
    // changed.
    try {
        return writeProjectFile(bank);
    } catch (const EncodingError&) {
        return {};
    }
}

/// The project file for `path`, a failure named with the file and the reason in the window's words.
std::vector<std::uint8_t> projectFileFor(const std::string& path, const PhraseBank& bank)
{
    try {
        return writeProjectFile(bank);
    } catch (const EncodingError& error) {
        throw FileError(path, error.what(), "Shift-JISで書けない文字があります");
    }
}

void readProjectFileFrom(const std::string& path, std::span<const std::uint8_t> bytes, PhraseBank& bank)
{
    try {
        readProjectFile(bytes, bank);
    } catch (const ProjectFileError& error) {
        throw FileError(path, error.what(),
                        "プロジェクトファイルとして読めません（" + std::to_string(error.line()) + "行目）");
    }
}

bool isSongFile(std::string_view path)
{
    // The strict comparison asks for something before the suffix: "a.kns" has 5 characters and
    // passes, ".kns" alone has 4 and does not. An empty path fails too, which sends a first save
    // to the dialog.
    return path.size() > kSongSuffix.size() && path.ends_with(kSongSuffix);
}

constexpr std::string_view kRecentFileMissing = "ファイルが見つかりません。最近使ったファイルの一覧から外しました。";

}  // namespace

// The bank as it stands at construction is the first baseline, so changed() is false until
// something differs from it.
FileCommands::FileCommands(const CommandContext& context, const Views& views)
    : m(context), m_views(views), m_recent(views.settings), m_savedContent(contentOf(context.bank))
{
}

// Compares whole serialised contents instead of keeping a flag, so an edit that is put back by
// hand counts as no change. The cost is one serialisation of the bank per call.
bool FileCommands::changed() const { return contentOf(m.bank) != m_savedContent; }

void FileCommands::showSong() { m_views.song.showSong(m_songPath, changed()); }

void FileCommands::useSong(const std::string& path)
{
    m_songPath = path;
    // Taken before showSong, which calls changed() and would otherwise compare with the previous
    // file's content.
    m_savedContent = contentOf(m.bank);
    m_recent.add(path);
    showSong();
}

std::optional<std::string> FileCommands::chooseFileToWrite(FileDialog dialog)
{
    std::optional<std::string> path = m_views.chooser.chooseFile(dialog);
    // The question is asked only for a path that exists. A refusal gives the same empty result as
    // a cancelled dialog, so callers need one check for both.
    if (path && m_views.store.exists(*path) && !m_views.chooser.confirm(kOverwriteQuestion))
        path.reset();
    return path;
}

bool FileCommands::saveTo(const std::function<std::optional<std::string>()>& choosePath)
{
    // The guard reports a failure without passing it on, so this flag is what tells the caller. It
    // stays false after a cancelled dialog, an encoding error or a failed write.
    bool saved = false;
    m.guard.run(
        [&] {
            const auto path = choosePath();
            if (!path)
                return;
            // The bytes are built before write is entered, so a character that cannot be encoded
            // leaves the target file untouched. useSong comes after the write, so a failure also
            // keeps the old path and baseline.
            m_views.store.write(*path, projectFileFor(*path, m.bank));
            useSong(*path);
            saved = true;
        },
        kWriteError);
    return saved;
}

bool FileCommands::saveWithDialog()
{
    return saveTo([this] { return chooseFileToWrite(FileDialog::SaveProject); });
}

bool FileCommands::saveInPlace()
{
    if (!isSongFile(m_songPath))
        return saveWithDialog();
    return saveTo([this] { return std::optional<std::string>(m_songPath); });
}

void FileCommands::saveProject() { saveInPlace(); }

void FileCommands::saveProjectAs() { saveWithDialog(); }

bool FileCommands::offerToSave()
{
    if (!changed())
        return true;
    switch (m_views.chooser.askToSave(kSaveQuestion)) {
    case SaveAnswer::Save:
        // A save that fails, or whose dialog is cancelled, returns false, and the caller then
        // abandons its command with the bank still unsaved.
        return saveInPlace();
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

void FileCommands::openProject()
{
    openProjectFrom([this] { return m_views.chooser.chooseFile(FileDialog::OpenProject); });
}

void FileCommands::openProjectFile(const std::string& path)
{
    openProjectFrom([&path] { return std::optional<std::string>(path); });
}

void FileCommands::emptyScore()
{
    m_views.kana.showScore({});
    m.state.score.clear();
}

void FileCommands::openProjectFrom(const std::function<std::optional<std::string>()>& choosePath)
{
    // Asked outside the step, before anything is emptied: Cancel leaves the Score and the lyric
    // list as they were.
    if (!offerToSave())
        return;
    // An open that is cancelled or fails has still emptied the Score: that much is undoable.
    std::optional<std::string> opened;
    m.edits.step([&] {
        emptyScore();
        m_views.phrases.setLyricList({});
        m.guard.run(
            [&] {
                const auto path = choosePath();
                if (!path)
                    return;
                // The boxes are filled after the read has succeeded, so a file that cannot be read
                // leaves them showing the old lyrics.
                readProjectFileFrom(*path, m_views.store.read(*path, kMaxProjectFileBytes), m.bank);
                for (int k = 1; k <= PhraseBank::kPhrases; ++k)
                    m_views.phrases.setLyric(k, m.bank.lyric(k));
                opened = path;
            },
            kReadError);
    });
    // Set only when the whole read went through. restart must follow the step, because it drops
    // the step just recorded and begins again from the opened bank.
    if (opened) {
        useSong(*opened);
        m.edits.restart();
    }
}

void FileCommands::openRecentFile(const std::string& path)
{
    // Checked before offerToSave can ask anything, so a missing file costs the user no save
    // question.
    if (!m_views.store.exists(path)) {
        m_recent.remove(path);
        m.guard.report(FileError(path, "no such file"), kRecentFileMissing);
        return;
    }
    openProjectFile(path);
}

void FileCommands::newProject()
{
    if (!offerToSave())
        return;
    m_views.kana.showScore({});
    m_views.phrases.setLyricList({});
    for (int k = 1; k <= PhraseBank::kPhrases; ++k)
        m_views.phrases.setLyric(k, {});
    m.state.score.clear();
    m.bank = PhraseBank{};  // in place: a running continuous reading keeps reading the same records
    // Called after the bank is replaced, so the empty bank becomes the baseline and the empty path
    // means no file is in use.
    useSong({});
    m.edits.restart();
}

void FileCommands::exportSmf()
{
    m.guard.run([this] {
        if (syllableTotal(m.bank) == 0)
            return;
        // Built before the dialog, so a bank that cannot be converted fails before the user picks
        // a file. useSong is not called: an export leaves the file in use and the changed state
        // alone.
        const std::vector<std::uint8_t> file = writeSmf(m.bank);
        if (const auto path = chooseFileToWrite(FileDialog::ExportSmf))
            m_views.store.write(*path, file);
    });
}

}  // namespace pomelux
