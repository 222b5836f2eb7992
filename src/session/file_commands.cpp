#include "session/file_commands.h"

#include "bank/phrase_controls.h"
#include "files/file_store.h"
#include "files/project_file.h"
#include "files/smf_writer.h"
#include "perform/kana_controls.h"
#include "session/command_guard.h"
#include "state/main_state.h"

#include <string_view>
#include <vector>

namespace pomelux {

namespace {

constexpr std::string_view kOverwriteQuestion = "上書きしますか？";
constexpr std::string_view kWriteError = "書き込みエラー！";
constexpr std::string_view kReadError = "読み込みエラー！";
constexpr std::string_view kRecentFileMissing = "ファイルが見つかりません。最近使ったファイルの一覧から外しました。";

}  // namespace

std::optional<std::string> FileCommands::chooseFileToWrite(FileDialog dialog)
{
    std::optional<std::string> path = m_views.chooser.chooseFile(dialog);
    if (path && m_views.store.exists(*path) && !m_views.chooser.confirm(kOverwriteQuestion))
        path.reset();
    return path;
}

void FileCommands::saveProjectAs()
{
    m.guard.run(
        [this] {
            if (const auto path = chooseFileToWrite(FileDialog::SaveProject)) {
                m_views.store.write(*path, writeProjectFile(m.bank));
                m_recent.add(*path);
            }
        },
        kWriteError);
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
    emptyScore();
    m_views.phrases.setLyricList({});
    m.guard.run(
        [this, &choosePath] {
            const auto path = choosePath();
            if (!path)
                return;
            readProjectFile(m_views.store.read(*path, kMaxProjectFileBytes), m.bank);
            for (int k = 1; k <= PhraseBank::kPhrases; ++k)
                m_views.phrases.setLyric(k, m.bank.lyric(k));
            m_recent.add(*path);
        },
        kReadError);
}

void FileCommands::openRecentFile(const std::string& path)
{
    if (!m_views.store.exists(path)) {
        m_recent.remove(path);
        m.guard.report(FileError(path, "no such file"), kRecentFileMissing);
        return;
    }
    openProjectFile(path);
}

void FileCommands::newProject()
{
    m_views.kana.showScore({});
    m_views.phrases.setLyricList({});
    for (int k = 1; k <= PhraseBank::kPhrases; ++k)
        m_views.phrases.setLyric(k, {});
    m.state.score.clear();
    m.bank = PhraseBank{};  // in place: a running continuous reading keeps reading the same records
}

void FileCommands::exportSmf()
{
    m.guard.run([this] {
        if (syllableTotal(m.bank) == 0)
            return;
        const std::vector<std::uint8_t> file = writeSmf(m.bank);
        if (const auto path = chooseFileToWrite(FileDialog::ExportSmf))
            m_views.store.write(*path, file);
    });
}

}  // namespace pomelux
