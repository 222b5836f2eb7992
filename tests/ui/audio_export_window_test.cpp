// "音声ファイル出力…" on the real window: the song rendered through the built-in module into a
// file of a temporary folder, behind the progress dialog; the file dialog is answered by
// FakeDialogs.
#include "support/main_window_fixture.h"
#include "support/song_bank.h"
#include "support/temporary_directory.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gmock/gmock.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>

namespace pomelux::test {
namespace {

class AudioExportWindowTest : public MainWindowTest {
protected:
    // trigger() runs the action's handlers before it returns, and the tests rely on the export
    // being over by then.
    void exportAudio() { window->findChild<QAction*>(QStringLiteral("AudioExport1"))->trigger(); }

    // Each test gets its own folder, since the fixture is built anew for each; it goes before the
    // window does.
    TemporaryDirectory folder;
};

TEST_F(AudioExportWindowTest, TheMenuItemWritesTheChosenFileAndSendsNothingToThePort)
{
    // The port is connected so that the empty message list at the end tells something about the
    // export.
    connectPort();
    // One phrase of two syllables, codes 06 and 07 at pitch steps 26 and 28, keeps the rendering
    // short.
    window->session().bank() = songBank(1, 2);
    const std::string path = folder / "song.ogg";
    dialogs.chosenFile = QString::fromStdString(path);
    exportAudio();

    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    const FileDialogSpec& spec = dialogs.fileDialogs.front();
    EXPECT_EQ(spec.objectName, "SaveDialog4");
    EXPECT_TRUE(spec.save);
    EXPECT_EQ(spec.filters, (QStringList{"WAVファイル (*.wav)", "FLACファイル (*.flac)", "Ogg Vorbisファイル (*.ogg)"}));
    EXPECT_EQ(dialogs.shown, QStringList{"file: SaveDialog4"}) << "no message";
    // sf_open() fills this when reading and wants the format zero beforehand.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    // The mask leaves the container and drops the encoding bits, so the file's content is judged,
    // not its suffix.
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_OGG);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    // At 48000 frames a second, this is more than one second of sound.
    EXPECT_GT(info.frames, 48000);
    EXPECT_TRUE(midi.messages.empty());
    EXPECT_TRUE(window->findChild<QAbstractButton*>(QStringLiteral("Button117"))->isEnabled()) << "no button locked";
    EXPECT_EQ(window->findChild<QProgressDialog*>(), nullptr) << "the progress dialog is gone";
}

TEST_F(AudioExportWindowTest, WithAnEmptyBankTheScoresReadAloudIsExported)
{
    click("Button6");
    click("Button11");
    const std::string path = folder / "score.wav";
    dialogs.chosenFile = QString::fromStdString(path);
    exportAudio();
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The samples of the channels are interleaved, so the buffer holds frames times channels,
    // while sf_readf_float() counts in frames: 48000 stereo frames need 96000 floats.
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    // Two syllables of the slots' start length, 100 ms for each lyric: about 1.2 s and a tail.
    EXPECT_GT(info.frames, 48000);
    // A file of the right length that held only silence would fail here.
    EXPECT_GT(*std::max_element(frames.begin(), frames.end()), 0.01F);
}

// The dialog's キャンセル, pressed as soon as it shows: the earlier file of the name stays whole.
TEST_F(AudioExportWindowTest, CancelInTheProgressDialogKeepsTheEarlierFile)
{
    // The full bank is the longest song songBank() gives, which leaves time for the cancel to
    // arrive.
    window->session().bank() = songBank();
    const std::string path = folder / "song.wav";
    // Not a WAV file at all: only the bytes are compared afterwards.
    const std::vector<std::uint8_t> earlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    writeBytes(path, earlier);
    dialogs.chosenFile = QString::fromStdString(path);
    QString label, button;
    QTimer watch;
    watch.setInterval(0);
    // exportAudio() does not return until the export ends, so the click has to come from a timer
    // that fires while the export lets events run. At an interval of 0 it tries again on each pass
    // until the dialog is visible.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = window->findChild<QProgressDialog*>();
        if (!progress || !progress->isVisible())
            return;
        label = progress->labelText();
        auto* cancel = progress->findChild<QPushButton*>();
        // The texts are copied before the click, as the dialog may be gone by the time they are
        // checked.
        button = cancel->text();
        cancel->click();
        watch.stop();
    });
    watch.start();
    exportAudio();

    EXPECT_EQ(label, "音声ファイルを書き出しています…");
    EXPECT_EQ(button, "キャンセル");
    EXPECT_EQ(readBytes(path), earlier);
    // The one entry is the earlier file; a leftover would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1)
        << "no temporary file left";
    // The whole list is compared, so a message shown after the cancel would fail the test too.
    EXPECT_EQ(dialogs.shown, (QStringList{"file: SaveDialog4", "question: 上書きしますか？"}));
}

TEST_F(AudioExportWindowTest, AFileThatCannotBeWrittenShowsTheWriteError)
{
    window->session().bank() = songBank(1, 1);
    dialogs.chosenFile = QString::fromStdString(folder / "no-such-folder/song.flac");
    exportAudio();
    // Entry 0 is the file dialog and entry 1 the message; the assertion guards the index used
    // next.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_TRUE(dialogs.shown[1].startsWith("message: 書き込みエラー！\n")) << dialogs.shown[1].toStdString();
    EXPECT_THAT(dialogs.failureDetails.constFirst().toStdString(), ::testing::HasSubstr("no-such-folder/song.flac"));
}

TEST(SaveDialogSuffix, FollowsTheChosenFilterUnlessTheNameHasOneOfTheFilters)
{
    const QStringList filters{"WAVファイル (*.wav)", "FLACファイル (*.flac)", "Ogg Vorbisファイル (*.ogg)"};
    const struct {
        const char* name;
        int filter;
        const char* chosen;
    } rows[] = {
        // name             filter  chosen
        {"/a/song", 1, "/a/song.flac"},
        {"/a/song", 2, "/a/song.ogg"},
        {"/a/song.wav", 2, "/a/song.wav"},
        {"/a/song.OGG", 0, "/a/song.OGG"},
        {"/a/my.song", 1, "/a/my.song.flac"},
        {"/a.b/song", 0, "/a.b/song.wav"},
    };
    // A suffix that none of the filters has is part of the name: "/a/my.song" with filter 1
    // becomes "/a/my.song.flac". One that any filter has stays, whatever the chosen filter or its
    // case, and a dot in a folder's name does not count.
    for (const auto& row : rows)
        EXPECT_EQ(withFilterSuffix(row.name, filters, filters[row.filter]), row.chosen) << row.name;
}

}  // namespace
}  // namespace pomelux::test
