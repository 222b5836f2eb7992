// The menu "ファイル(&F)" on the real window, writing to and reading from a temporary directory
// through the real file store; the file dialogs and message boxes are answered by FakeDialogs.

#include "files/file_store.h"
#include "files/project_file.h"
#include "score/slot_controls.h"
#include "support/main_window_fixture.h"
#include "support/hang_guard.h"
#include "support/project_lines.h"
#include "support/special_files.h"
#include "ui/panel_adapters.h"
#include "ui/piano_roll_window.h"
#include "files/disk_file_store.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>

#include <csignal>
#include <sys/resource.h>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

// What an open or a new asks first while the bank differs from its file.
const QString kSaveQuestion = QStringLiteral("save question: 変更を保存しますか？");

// One box for each of the bank's ten phrases, in order: Edit4 shows phrase 1, Edit5 phrase 2.
const char* const kLyricBoxes[] = {"Edit4", "Edit5", "Edit6", "Edit7", "Edit8",
                                   "Edit9", "Edit10", "Edit11", "Edit12", "Edit13"};

// A file that can't be opened gives the same empty result as an empty file, so a test that needs
// the file to exist must also check its size or compare it with known bytes.
Bytes contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

// A failed ASSERT leaves only this helper, not the calling test. The file is flushed and closed
// when `file` goes out of scope, so the bytes can be read back as soon as the call returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// Writes beyond `bytes` into any file fail for as long as it lives, as on a full disk (the test's
/// own output too, where it goes to a file rather than to ctest's pipe).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Set before the limit, because SIGXFSZ ends the process by default. Once it is ignored, a
        // write past the limit returns an error that the code under test can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);  // a failing write, not a killed process
        // Only the soft limit is lowered. The hard limit keeps its old value, since an
        // unprivileged process could not raise it again in the destructor.
        const rlimit limit{bytes, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the limit goes first, so that it is never in force while the
        // old signal handler is back.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would put the process-wide limit and handler back a second time, at a moment of its
    // own.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
};

// Gives each test a temporary directory of its own, removed with the fixture, and shortcuts for
// running a command and looking at what it showed and wrote.
class FileMenu : public MainWindowTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    // Hidden files are listed too, so a temporary file with a leading dot can't escape the checks
    // for leftovers.
    QStringList filesInDirectory() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    void trigger(const char* item)
    {
        // Emptied first, so that the list afterwards holds the dialogs of this one command and
        // tests can compare it whole.
        dialogs.shown.clear();
        window->findChild<QAction*>(QString::fromLatin1(item))->trigger();
    }

    /// Runs a command that writes a file: a menu item, or the piano roll's "画像として保存".
    void write(const char* command)
    {
        // The image export is a button of the piano roll and not a QAction of the main window, so
        // trigger() can't reach it. Both ways clear the dialog list first.
        if (std::string_view(command) != "SaveImage")
            return trigger(command);
        dialogs.shown.clear();
        window->pianoRoll().findChild<QAbstractButton*>(QStringLiteral("SaveImage"))->click();
    }

    /// The worked example of the SMF: あ い with PhraseGap 20 as phrase 1, か as phrase 2.
    void registerTwoPhrases()
    {
        SlotControls& controls = window->slotControls();
        click("Button1");
        click("Button2");
        // The export turns a pitch p into MIDI note 96 - p: 24 becomes 72, 22 becomes 74, and the
        // 36 of phrase 2 becomes 60. Lengths and gaps go into the file as ticks, unchanged.
        const int positions[][3] = {{24, 96, 10}, {22, 200, 0}};  // pitch, length, gap
        for (int i = 1; i <= 2; ++i) {
            controls.setPitch(i, positions[i - 1][0]);
            controls.setLength(i, positions[i - 1][1]);
            controls.setGap(i, positions[i - 1][2]);
        }
        // Must come before Button122, which stores the Score with its positions and its phrase gap
        // as they are at that moment.
        controls.setPhraseGap(20);
        click("Button122");
        // Empties the Score, so that phrase 2 holds か alone and not あいか.
        click("Button118");
        click("Button6");
        controls.setPitch(1, 36);
        controls.setLength(1, 384);
        controls.setGap(1, 5);
        click("Button122");
    }

    QTemporaryDir m_dir;
};

TEST_F(FileMenu, SaveAsWritesTheBankAndAsksOnceBeforeReplacingAFile)
{
    registerTwoPhrases();
    const QString song = path("song.kns");
    dialogs.chosenFile = song;
    trigger("SaveAs1");
    // No overwrite question here, because the name doesn't exist yet. The second save finds the
    // file and asks.
    EXPECT_EQ(dialogs.shown, QStringList{"file: SaveDialog1"});
    const Bytes first = contents(song);
    EXPECT_EQ(first, writeProjectFile(window->session().bank()));
    EXPECT_EQ(splitCrLf(first).size(), 519u);

    // With the bank changed, equal bytes after いいえ prove that nothing was written, and different
    // bytes after はい prove that the file was replaced.
    click("Button140");  // phrase 1 erased: the next save differs
    dialogs.yesNoAnswer = false;
    trigger("SaveAs1");
    EXPECT_EQ(dialogs.shown, (QStringList{"file: SaveDialog1", "question: 上書きしますか？"}));
    EXPECT_EQ(contents(song), first);

    dialogs.yesNoAnswer = true;
    trigger("SaveAs1");
    EXPECT_EQ(contents(song), writeProjectFile(window->session().bank()));
    EXPECT_NE(contents(song), first);
    EXPECT_EQ(filesInDirectory(), QStringList{"song.kns"}) << "no temporary file stays behind";
}

TEST_F(FileMenu, OpenShowsTheLoadedLyricsAndNewEmptiesThemAgain)
{
    registerTwoPhrases();
    dialogs.chosenFile = path("song.kns");
    // Saving makes the bank equal to its file, which is why neither the new nor the open below
    // asks to save first.
    trigger("SaveAs1");
    click("Button124");  // the lyric list shows the two phrases
    trigger("N4");
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "new asks nothing";
    for (const char* box : kLyricBoxes)
        EXPECT_EQ(text(box), "") << box;
    EXPECT_EQ(find<QPlainTextEdit>("Memo1")->toPlainText(), "");

    // Gives the open a Score to empty; without this kana the checks on Edit1 and the score count
    // would pass whatever the open did.
    click("Button6");
    trigger("LOAD1");
    EXPECT_EQ(dialogs.shown, QStringList{"file: OpenDialog1"});
    EXPECT_EQ(text("Edit4"), QStringLiteral("あい"));
    EXPECT_EQ(text("Edit5"), QStringLiteral("か"));
    EXPECT_EQ(text("Edit1"), "") << "the Score was emptied before the dialog";
    EXPECT_EQ(window->session().state().score.count(), 0);

    // No chosen file stands for a cancelled dialog. The Score and the lyric list are emptied
    // before the dialog comes up, while the lyric boxes change only with a successful load, so
    // Edit4 keeps あい.
    dialogs.chosenFile.reset();
    click("Button6");
    click("Button124");
    trigger("LOAD1");
    EXPECT_EQ(text("Edit1"), "") << "cancelled, the Score is empty all the same";
    EXPECT_EQ(find<QPlainTextEdit>("Memo1")->toPlainText(), "");
    EXPECT_EQ(text("Edit4"), QStringLiteral("あい"));
}

TEST_F(FileMenu, AFileThatFailsHalfWayShowsReadErrorAndChangesNoLyricBox)
{
    registerTwoPhrases();
    ProjectLines lines;
    // Phrase 1 of this file reads う, in Shift-JIS. A loader that filled the window while still
    // reading would put う into Edit4 before it met the error.
    lines.at(1, ProjectLines::Field::SyllableCount) = "1";
    lines.at(1, ProjectLines::Field::Kana) = "\x82\xA4";  // う
    lines.lines.pop_back();
    const Bytes bytes = lines.bytes();
    writeFile(path("short.kns"), QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    // A copy taken before the opens, against which the bank is compared after each failure.
    const PhraseBank before = window->session().bank();

    const struct {
        const char* name;
        const char* reason;  // shown below the file's name
    } files[] = {
        {"short.kns", "プロジェクトファイルとして読めません（519行目）"},
        {"missing.kns", "ファイルまたはフォルダーが見つかりません"},
    };
    for (const auto& file : files) {
        dialogs.chosenFile = path(file.name);
        trigger("LOAD1");
        const QString shown = "読み込みエラー！\n" + path(file.name) + "\n" + file.reason;
        // The save question comes first because the registered phrases were never saved. The error
        // follows the dialog and has three lines: the headline, the full path and the reason.
        EXPECT_EQ(dialogs.shown, (QStringList{kSaveQuestion, "file: OpenDialog1", "message: " + shown}));
        EXPECT_EQ(text("Edit4"), QStringLiteral("あい")) << file.name;
        EXPECT_EQ(bankDifference(window->session().bank(), before), "") << file.name;
    }
}

// An open of a FIFO waited for a writer for ever, and the window with it.
TEST_F(FileMenu, OpeningAnythingButARegularFileShowsReadErrorAtOnceAndChangesNothing)
{
    registerTwoPhrases();
    const PhraseBank before = window->session().bank();
    ASSERT_TRUE(makeSpecial(Special::Fifo, path("song.kns").toStdString()));
    // The link leads to the FIFO, so the check has to follow links: looking at the link alone
    // would not show what an open of it would block on.
    ASSERT_TRUE(QFile::link(path("song.kns"), path("link.kns")));
    // Covers both opens. Opening a FIFO for reading waits for a writer, and this test has none, so
    // a regression would block here instead of failing an expectation.
    HangGuard guard("opening a FIFO");
    for (const char* name : {"song.kns", "link.kns"}) {
        dialogs.chosenFile = path(name);
        trigger("LOAD1");
        EXPECT_EQ(dialogs.shown, (QStringList{kSaveQuestion, "file: OpenDialog1",
                                              "message: 読み込みエラー！\n" + path(name) + "\n通常のファイルではありません（FIFO）"}));
        EXPECT_EQ(text("Edit4"), QStringLiteral("あい")) << name;
        EXPECT_EQ(bankDifference(window->session().bank(), before), "") << name;
    }
}

// One way to write a file: `command` is what write() takes, `name` the file chosen for it, and
// `failure` the first line of its error message. The headline has a column of its own because the
// SMF export's differs from the other two.
struct WritingCommand {
    const char* command;
    const char* name;
    const char* failure;
};

// command      name        failure
const WritingCommand kWritingCommands[] = {
    {"SaveAs1", "song.kns", "書き込みエラー！"},
    {"smf1", "song.mid", "エラー！"},
    {"SaveImage", "roll.png", "書き込みエラー！"},
};

// A save over a link to /dev/full, answered はい, replaced the device with a regular file: the
// temporary file was renamed over whatever the name led to. Here the device is a twin of the
// test's own.
TEST_F(FileMenu, EveryWriteOverAnythingButARegularFileIsRefusedWithItsErrorAndLeavesItAsItWas)
{
    registerTwoPhrases();
    const struct {
        const char* what;
        Special kind;
        bool throughLink;
        const char* reason;
    } targets[] = {
        // what                 kind              link   the reason shown
        {"a link to a device", Special::Device, true, "通常のファイルではありません（デバイス）"},
        {"a FIFO", Special::Fifo, false, "通常のファイルではありません（FIFO）"},
        {"a link to a FIFO", Special::Fifo, true, "通常のファイルではありません（FIFO）"},
        {"a directory", Special::Directory, false, "通常のファイルではありません（フォルダー）"},
    };
    for (const WritingCommand& command : kWritingCommands) {
        for (const auto& target : targets) {
            SCOPED_TRACE(std::string(command.command) + " over " + target.what);
            const std::string special = path("special").toStdString();
            // The node of the round before may be a directory, which QFile::remove can't delete,
            // or a FIFO or device, which is no job for QDir. So both are tried, and the old link
            // is removed as well.
            QDir(path("special")).removeRecursively();
            QFile::remove(path("special"));
            QFile::remove(path(command.name));
            // Making a device node usually needs privileges. Only this target is left out then;
            // the FIFO and directory rounds still run.
            if (!makeSpecial(target.kind, special)) {
                std::printf("skipped %s: the system does not let the test make one\n", target.what);
                continue;
            }
            const QString chosen = target.throughLink ? path(command.name) : path("special");
            if (target.throughLink) {
                // A relative link target is resolved from the folder the link lies in, so
                // "special" means its neighbour in the temporary directory.
                ASSERT_TRUE(QFile::link(QStringLiteral("special"), chosen));
            }
            // Taken just before the command runs. A file renamed over the name would be a
            // different node, even if the name stayed the same.
            const auto node = identityOf(special);
            dialogs.chosenFile = chosen;
            write(command.command);
            // The first entry, the file dialog, is skipped because its name depends on the
            // command. The question still comes before the refusal, and the message names the path
            // as chosen, not the node behind the link.
            EXPECT_EQ(dialogs.shown.mid(1),
                      (QStringList{"question: 上書きしますか？",
                                   QStringLiteral("message: %1\n%2\n%3").arg(command.failure, chosen, target.reason)}));
            EXPECT_EQ(identityOf(special), node) << "the same node, left as it was";
            EXPECT_EQ(QFileInfo(chosen).isSymLink(), target.throughLink);
            // The listing is sorted by name, and roll.png, song.kns and song.mid all come before
            // "special".
            const QStringList expected = target.throughLink ? QStringList{command.name, "special"} : QStringList{"special"};
            // QDir::System is needed to have FIFOs and devices listed at all; without it the
            // expected "special" would be absent.
            EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                   QDir::Name),
                      expected)
                << "no temporary file stays behind";
        }
    }
}

TEST_F(FileMenu, EveryWriteThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink)
{
    registerTwoPhrases();
    for (const WritingCommand& command : kWritingCommands) {
        SCOPED_TRACE(command.command);
        // A folder for each command, such as kept-SaveAs1, so that the real file lies apart from
        // its link and leftovers beside either can be told from the other's.
        const QString folder = QStringLiteral("kept-") + command.command;
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(folder));
        const QString target = path(folder.toUtf8() + "/" + command.name);
        writeFile(target, "old");
        ASSERT_TRUE(QFile::link(folder + "/" + command.name, path(command.name)));
        dialogs.chosenFile = path(command.name);
        write(command.command);
        EXPECT_EQ(dialogs.shown.mid(1), QStringList{"question: 上書きしますか？"});
        // The old content is three bytes long. If the write had replaced the link instead, the
        // target would still hold "old" and fail here.
        EXPECT_GT(contents(target).size(), 3u) << "written through to the file";
        // symLinkTarget() gives an absolute path even for a relative link, so it can be compared
        // with `target` directly.
        EXPECT_EQ(QFileInfo(path(command.name)).symLinkTarget(), target);
        EXPECT_EQ(QDir(path(folder.toUtf8())).entryList(QDir::Files | QDir::Hidden), QStringList{command.name})
            << "nothing left beside it";
    }
}


// A save writes beside the target and renames over it only once every byte is written and synced:
// a full disk fails the write after the open went through. QSaveFile, buffered, lost that error
// in its commit.
TEST_F(FileMenu, ASaveOrExportThatFailsLeavesTheEarlierFileWhole)
{
    registerTwoPhrases();
    const struct {
        const char* item;
        const char* name;
        const char* failure;
    } commands[] = {{"SaveAs1", "song.kns", "書き込みエラー！"}, {"smf1", "song.mid", "エラー！"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.item);
        const QString target = path(command.name);
        dialogs.chosenFile = target;
        trigger(command.item);
        const Bytes earlier = contents(target);
        // The earlier file must be longer than the 64 bytes allowed below, or keeping it whole
        // would say little about a write cut short.
        ASSERT_GT(earlier.size(), 64u);
        // Without a change to the bank, a save that wrongly succeeded would leave the same bytes
        // and go unnoticed.
        click("Button141");  // phrase 2 erased: the file would change
        {
            // The inner block ends the limit before the expectations run, since it applies to the
            // whole process, including any test output that goes to a file.
            const FileSizeLimit fullDisk(64);
            trigger(command.item);
        }
        // Only the last entry is compared: the file exists by now, so the overwrite question comes
        // before the error.
        EXPECT_EQ(dialogs.shown.last(), QStringLiteral("message: %1\n%2\nファイルが大きすぎます").arg(command.failure, target));
        EXPECT_EQ(contents(target), earlier);

        // The parent folder is missing, so this write fails when the file is created, whereas the
        // one above fails after some bytes went out.
        const QString nowhere = path("no such directory/") + command.name;
        dialogs.chosenFile = nowhere;
        trigger(command.item);
        EXPECT_EQ(dialogs.shown.last(),
                  QStringLiteral("message: %1\n%2\nファイルまたはフォルダーが見つかりません").arg(command.failure, nowhere))
            << "a file that cannot be created";
        registerTwoPhrases();
    }
    // Both failures of both commands are behind us here, and neither has left a partial or
    // temporary file in the directory.
    EXPECT_EQ(filesInDirectory(), (QStringList{"song.kns", "song.mid"}));
}

TEST_F(FileMenu, AnExportReadsBackInAnIndependentReader)
{
    const QString midicsv = QStandardPaths::findExecutable(QStringLiteral("midicsv"));
    if (midicsv.isEmpty())
        GTEST_SKIP() << "midicsv is not installed (scripts/setup.sh --test installs it): no independent SMF reader";
    registerTwoPhrases();
    const QString song = path("song.mid");
    dialogs.chosenFile = song;
    trigger("smf1");
    EXPECT_EQ(dialogs.shown, QStringList{"file: SaveDialog2"});
    EXPECT_EQ(contents(song).size(), 106u) << "the worked example";

    QProcess reader;
    reader.start(midicsv, {song});
    // Bounded to ten seconds, so that a reader that never ends fails the test instead of holding
    // it up.
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QStringList csv = QString::fromLatin1(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The ticks follow from registerTwoPhrases(): あ sounds from 0 to 96, its gap of 10 puts い at
    // 106, which ends 200 later at 306. The phrase gap of 20 puts か at 326, and 384 more end it at
    // 710; its own gap of 5 adds nothing after the last note. Each syllable's exclusive message,
    // ending in 0, 1 or 5 before the 247, is sent where the previous note ends, so it is ahead of
    // its note by the gap.
    EXPECT_EQ(csv, (QStringList{
                       // track, tick, event
                       "0, 0, Header, 1, 2, 96",
                       "1, 0, Start_track",
                       "1, 0, Tempo, 500000",
                       "1, 0, End_track",
                       "2, 0, Start_track",
                       "2, 0, System_exclusive, 8, 67, 121, 9, 17, 10, 0, 0, 247",
                       "2, 0, Note_on_c, 0, 72, 127",
                       "2, 96, Note_off_c, 0, 72, 0",
                       "2, 96, System_exclusive, 8, 67, 121, 9, 17, 10, 0, 1, 247",
                       "2, 106, Note_on_c, 0, 74, 127",
                       "2, 306, Note_off_c, 0, 74, 0",
                       "2, 306, System_exclusive, 8, 67, 121, 9, 17, 10, 0, 5, 247",
                       "2, 326, Note_on_c, 0, 60, 127",
                       "2, 710, Note_off_c, 0, 60, 0",
                       "2, 710, End_track",
                       "0, 0, End_of_file",
                   }));
}

TEST_F(FileMenu, AnEmptyBankExportsNothingAndShowsNoDialog)
{
    // A name is ready all the same, so an export that did ask would both show up in the dialog
    // list and write a file.
    dialogs.chosenFile = path("song.mid");
    trigger("smf1");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(filesInDirectory().isEmpty());
}

/// Runs `inspect` on the real file dialog once it is up; `inspect` closes it.
std::optional<QString> withFileDialog(FileDialog which, const std::function<void(QFileDialog&)>& inspect)
{
    QtDialogs dialogs;
    QWidget parent;
    DialogFileChooser chooser(dialogs, parent);
    bool seen = false;
    QTimer poll;
    // chooseFile() below doesn't return until the dialog closes, so the inspection has to come
    // from a timer that fires inside the dialog's own event loop. `seen` keeps later ticks from
    // inspecting it again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); dialog && !seen) {
            seen = true;
            inspect(*dialog);
        }
    });
    poll.start(1);
    const std::optional<std::string> chosen = chooser.chooseFile(which);
    // Tells a dialog that never appeared from one that was cancelled, since both could end in no
    // chosen file.
    EXPECT_TRUE(seen);
    if (!chosen)
        return std::nullopt;
    return QString::fromStdString(*chosen);
}

TEST(FileDialogs, AreQtDialogsWithTheDesignedFiltersAndSuffixesThatNeverAskThemselves)
{
    QTemporaryDir dir;
    // The open dialog accepts only a file that exists, and the last case picks this name for
    // saving to show that the dialog itself doesn't ask about replacing it.
    writeFile(dir.filePath("old.kns"), "0\r\n");
    const struct {
        FileDialog which;
        const char* objectName;
        QFileDialog::AcceptMode mode;
        QStringList filters;
        const char* typed;
        const char* chosen;
    } cases[] = {
        // dialog                  objectName     mode                     filters                       typed  chosen
        {FileDialog::SaveProject, "SaveDialog1", QFileDialog::AcceptSave, {"Pomelux (*.kns)"}, "song", "song.kns"},
        {FileDialog::OpenProject, "OpenDialog1", QFileDialog::AcceptOpen,
         {"セーブデータ(*.kns)", "旧セーブデータ(*.txt)"}, "old", "old.kns"},
        {FileDialog::ExportSmf, "SaveDialog2", QFileDialog::AcceptSave, {"SMF(*.mid)"}, "song", "song.mid"},
        {FileDialog::SaveProject, "SaveDialog1", QFileDialog::AcceptSave, {"Pomelux (*.kns)"}, "old", "old.kns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const auto chosen = withFileDialog(c.which, [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), c.objectName);
            EXPECT_EQ(dialog.acceptMode(), c.mode);
            EXPECT_EQ(dialog.nameFilters(), c.filters);
            // The program asks 上書きしますか？ itself, so a question from the dialog would be a second
            // one.
            EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
            dialog.setDirectory(dir.path());
            dialog.selectFile(QString::fromUtf8(c.typed));
            // QFileDialog::accept() is protected but public in QDialog. The call is virtual, so
            // the file dialog's own handling, with the default suffix, still runs.
            static_cast<QDialog&>(dialog).accept();  // as the accept button does
        });
        EXPECT_EQ(chosen, dir.filePath(QString::fromUtf8(c.chosen))) << "the default suffix, and no question of its own";
    }
    EXPECT_EQ(withFileDialog(FileDialog::ExportSmf, [](QFileDialog& dialog) { dialog.reject(); }), std::nullopt);
}

// Each dialog opens in the folder of the file it chose last, also in the next run of the program
// (the settings outlive the dialogs); one the user cancelled leaves it where it was.
TEST(FileDialogs, EachOpensWhereItChoseItsLastFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("songs")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("exports")));
    writeFile(dir.filePath("songs/old.kns"), "0\r\n");
    writeFile(dir.filePath("exports/old.kns"), "0\r\n");
    // The folder is noted before setDirectory() changes it. Each call goes through
    // withFileDialog(), which builds new dialogs, so a remembered folder can't come from an object
    // kept alive.
    const auto choose = [](FileDialog which, const QString& folder, const char* name, QString* openedIn) {
        return withFileDialog(which, [&](QFileDialog& dialog) {
            *openedIn = dialog.directory().absolutePath();
            dialog.setDirectory(folder);
            dialog.selectFile(QString::fromUtf8(name));
            static_cast<QDialog&>(dialog).accept();
        });
    };
    QString openedIn;
    const QString songs = dir.filePath(QStringLiteral("songs"));
    const QString exports = dir.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(choose(FileDialog::OpenProject, songs, "old.kns", &openedIn));
    ASSERT_TRUE(choose(FileDialog::ExportSmf, exports, "song", &openedIn));

    // The export dialog chose last, in `exports`, yet this one must open in `songs`. It then moves
    // to `exports` itself, which is why old.kns lies there too.
    choose(FileDialog::OpenProject, exports, "old.kns", &openedIn);
    EXPECT_EQ(openedIn, songs);
    choose(FileDialog::ExportSmf, songs, "again", &openedIn);
    EXPECT_EQ(openedIn, exports);
    // Moves to a third folder and cancels. The next export dialog must open in `songs`, where the
    // last accepted choice was made.
    withFileDialog(FileDialog::ExportSmf, [&](QFileDialog& dialog) {
        dialog.setDirectory(dir.path());
        dialog.reject();
    });
    choose(FileDialog::ExportSmf, songs, "again", &openedIn);
    EXPECT_EQ(openedIn, songs);
}

// The player's "OpenDialog1" and the project's bear one designed name: each opens where it chose
// its last file, whichever folder the other went to meanwhile.
TEST(FileDialogs, DialogsOfOneNameInTwoWindowsKeepTheirFoldersApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("songs")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("midi")));
    writeFile(dir.filePath("songs/a.kns"), "0\r\n");
    writeFile(dir.filePath("midi/a.mid"), "MThd");
    // Both windows use this same spec, so the owner passed with it is all that tells the two
    // dialogs apart.
    const FileDialogSpec spec{QStringLiteral("OpenDialog1"), false, {QStringLiteral("*")}, QString(), QStringLiteral("開く")};
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("TForm1"));
    QWidget player;
    player.setObjectName(QStringLiteral("TAboutBox2"));
    QtDialogs dialogs;
    const auto choose = [&](QWidget& owner, const QString& file) {
        QString openedIn;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // Stopped at once, so that no further tick touches the dialog while it is being
                // accepted.
                poll.stop();
                openedIn = shown->directory().absolutePath();
                shown->setDirectory(QFileInfo(file).path());
                shown->selectFile(QFileInfo(file).absoluteFilePath());
                static_cast<QDialog*>(shown)->accept();
            }
        });
        poll.start(1);
        EXPECT_EQ(dialogs.chooseFile(&owner, spec), QFileInfo(file).absoluteFilePath());
        return openedIn;
    };
    // These two calls set the folders, and the next two check them in alternation. With one shared
    // folder, the player would open in `songs` on its second turn.
    choose(player, dir.filePath("midi/a.mid"));
    choose(mainWindow, dir.filePath("songs/a.kns"));
    EXPECT_EQ(choose(player, dir.filePath("midi/a.mid")), dir.filePath("midi"));
    EXPECT_EQ(choose(mainWindow, dir.filePath("songs/a.kns")), dir.filePath("songs"));
}

}  // namespace
}  // namespace pomelux::test
