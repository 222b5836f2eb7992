// The start from the command line: the arguments read, then the window shown with the song in it,
// as a desktop starts the program for a double-clicked file.

#include "app/command_line.h"
#include "support/main_window_fixture.h"
#include "support/hang_guard.h"
#include "support/project_lines.h"
#include "support/special_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

namespace pomelux::test {
namespace {

using Field = ProjectLines::Field;

TEST(StartRequest, TakesOneSongOrNone)
{
    // The first argument is the program's own name, so this is a start without a song.
    EXPECT_FALSE(readStartRequest({"pomelux"}).song);
    EXPECT_TRUE(readStartRequest({"pomelux"}).error.isEmpty());
    const StartRequest one = readStartRequest({"pomelux", "/home/user/歌.kns"});
    EXPECT_EQ(one.song, QString("/home/user/歌.kns"));
    EXPECT_TRUE(one.error.isEmpty());
    // After "--" nothing is an option, which lets a song's name begin with a dash.
    EXPECT_EQ(readStartRequest({"pomelux", "--", "-odd-name.kns"}).song, QString("-odd-name.kns"));
}

TEST(StartRequest, RefusesTwoSongsAndUnknownOptions)
{
    EXPECT_FALSE(readStartRequest({"pomelux", "a.kns", "b.kns"}).error.isEmpty());
    const StartRequest unknown = readStartRequest({"pomelux", "--loud"});
    // The error has to name the option, and no song may come with it.
    EXPECT_TRUE(unknown.error.contains("loud")) << unknown.error.toStdString();
    EXPECT_FALSE(unknown.song);
}

class StartWithSong : public MainWindowTest {
protected:
    // Without a directory no song could be written, so the test stops before its body.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString writeSong(const char* name, const ProjectLines& lines)
    {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns the path. The file is flushed and closed when it goes out of scope, before the
        // window reads it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const std::vector<std::uint8_t> bytes = lines.bytes();
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    /// The window as main() shows it for `pomelux PATH`; whether it was on screen when a message
    /// box came up.
    void start(const QString& path)
    {
        // Set before the window is shown, because the message may come up during showWindow().
        // Without a message the flag stays false, so a test that expects true also proves that one
        // came.
        dialogs.whileMessage = [this](const QString&) { m_visibleAtMessage = window->isVisible(); };
        showWindow(*window, readStartRequest({"pomelux", path}));
    }

    QTemporaryDir m_dir;
    bool m_visibleAtMessage = false;
};

TEST_F(StartWithSong, TheSongIsInTheBankWhenTheWindowShows)
{
    ProjectLines lines;
    // Phrases count from 1 and syllables from 0. Phrase 2 is left out on purpose, to show that a
    // gap stays a gap.
    lines.at(1, Field::SyllableCount) = "2";
    lines.at(1, Field::Kana, 0) = "\x82\xA0";  // あ
    lines.at(1, Field::PhonemeCode, 0) = "0";
    lines.at(1, Field::PitchStep, 0) = "24";
    lines.at(1, Field::Kana, 1) = "\x82\xA9";  // か
    lines.at(1, Field::PhonemeCode, 1) = "5";
    lines.at(3, Field::SyllableCount) = "1";
    lines.at(3, Field::Kana, 0) = "\x82\xA2";  // い
    lines.at(3, Field::PhonemeCode, 0) = "1";
    start(writeSong("歌.kns", lines));

    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "no file dialog, no message: " << dialogs.shown.join(", ").toStdString();
    EXPECT_EQ(window->session().bank().syllableCount(1), 2);
    EXPECT_EQ(window->session().bank().entry(1)[0].PitchStep, 24);
    EXPECT_EQ(window->session().bank().syllableCount(3), 1);
    // Phrases 1, 2 and 3 show in Edit4, Edit5 and Edit6, each as its syllables' kana joined: "あ"
    // and "か" give "あか".
    EXPECT_EQ(text("Edit4"), "あか");
    EXPECT_EQ(text("Edit5"), "");
    EXPECT_EQ(text("Edit6"), "い");
    EXPECT_EQ(window->windowFilePath(), m_dir.filePath("歌.kns")) << "the song is the file in use";
    // windowHandle() is null until the window has been created on the platform, so this comes
    // after the show.
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("歌.kns - Pomelux　NSX-39専用　ver5.4"));
}

TEST_F(StartWithSong, ARefusedSongLeavesTheBankEmptyAndShowsReadErrorOverTheWindow)
{
    ProjectLines lines;
    // Phrase 1 is valid and comes before the bad one, so a reader that filled the bank as it went
    // would leave it behind; the loop below finds that.
    lines.at(1, Field::SyllableCount) = "1";
    lines.at(1, Field::Kana, 0) = "\x82\xA0";
    lines.at(2, Field::SyllableCount) = "11";  // more than a phrase holds
    start(writeSong("broken.kns", lines));

    // The message gives the path and the line at which the file was refused.
    EXPECT_EQ(dialogs.shown,
              QStringList{"message: 読み込みエラー！\n" + m_dir.filePath("broken.kns") + "\nプロジェクトファイルとして読めません（53行目）"});
    EXPECT_TRUE(m_visibleAtMessage);
    for (int k = 1; k <= PhraseBank::kPhrases; ++k)
        EXPECT_EQ(window->session().bank().syllableCount(k), 0) << "phrase " << k;
    EXPECT_EQ(text("Edit4"), "");
}

TEST_F(StartWithSong, AMissingSongShowsReadErrorWithItsName)
{
    // The name lies in the test's own directory but is never written, so the open itself fails.
    start(m_dir.filePath("gone.kns"));
    EXPECT_EQ(dialogs.shown,
              QStringList{"message: 読み込みエラー！\n" + m_dir.filePath("gone.kns") + "\nファイルまたはフォルダーが見つかりません"});
    EXPECT_EQ(window->session().bank().syllableCount(1), 0);
}

// `pomelux song.kns` with a FIFO of that name waited for a writer before the window ever showed.
TEST_F(StartWithSong, ASongThatIsAFifoIsRefusedAtOnceOverTheWindow)
{
    const QString fifo = m_dir.filePath("song.kns");
    // Opening a FIFO for reading blocks until a writer opens it, and this one never gets a writer.
    ASSERT_TRUE(makeSpecial(Special::Fifo, fifo.toStdString()));
    // Stands just before start(), the one call here that could wait forever.
    HangGuard guard("a start with a FIFO for a song");
    start(fifo);
    EXPECT_EQ(dialogs.shown, QStringList{"message: 読み込みエラー！\n" + fifo + "\n通常のファイルではありません（FIFO）"});
    // The refusal must come with the window already on screen, not before it.
    EXPECT_TRUE(m_visibleAtMessage);
}

}  // namespace
}  // namespace pomelux::test
