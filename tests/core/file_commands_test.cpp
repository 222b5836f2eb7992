/*
 * Runs the new, open, save, export and recent-file commands on in-memory fakes of the dialogs, the
 * file store and the controls, and checks the bank, the Score, the lyric boxes, the questions
 * asked and the errors shown. Phrases reach the bank through the Score and bank commands, and
 * files reach the store either line by line from ProjectLines or from writeProjectFile. A test
 * sets what the dialogs will answer before it runs a command, and clears the recorded questions
 * and error texts between steps so that each check sees one command alone.
 */
#include "files/project_file.h"
#include "files/smf_writer.h"
#include "score/kana_table.h"
#include "support/project_lines.h"
#include "session/bank_commands.h"
#include "session/file_commands.h"
#include "session/score_commands.h"
#include "support/command_fixture.h"
#include "support/fake_files.h"
#include "support/fake_settings_store.h"
#include "support/fake_kana_controls.h"
#include "support/fake_slot_controls.h"

#include <gmock/gmock.h>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using Field = ProjectLines::Field;
using Names = std::vector<std::string>;

// Stands for a file that is already there. Its three bytes are no project file, so it also serves
// as a broken one.
const Bytes kEarlierFile{'o', 'l', 'd'};

/// The file commands with the Score's and the bank's, which fill what they save.
class FileCommandsTest : public CommandFakes {
protected:
    FakeFileChooser fileChooser;
    FakeFileStore fileStore;
    FakeSettingsStore settings;
    FakePhraseControls phrases;
    FakeKanaControls kana;
    FakeSlotControls slotControls;
    FakeSongView song;
    FileCommands files{context, {.chooser = fileChooser,
                                 .store = fileStore,
                                 .phrases = phrases,
                                 .kana = kana,
                                 .song = song,
                                 .settings = settings}};
    // The Score and bank commands share one context with the file commands, so what they register
    // is what a save writes.
    ScoreCommands score{context, {.kana = kana}};
    BankCommands bankCommands{context, {.phrases = phrases, .slotControls = slotControls, .kana = kana}};

    void SetUp() override { score.start(); }

    /// Phrase k holds the syllables of the kana buttons, registered from the Score.
    void registerKana(int k, std::initializer_list<int> kanaButtons)
    {
        // Without this the syllables of the phrase before would be registered again. With an empty
        // list of buttons it leaves nothing in the Score, and the phrase is stored with no
        // syllables.
        score.clearScore();
        for (int button : kanaButtons)
            score.pressKana(*kanaByButton(button));
        phrases.selected = k;
        // Registering also moves the selection on to the next phrase, so a test that cares about
        // the selection sets it afterwards.
        bankCommands.registerPhrase();
    }

    /// Two phrases registered and saved, one syllable in the Score, the lyric list filled.
    void fillEverything()
    {
        registerKana(1, {6, 11});    // か さ
        registerKana(10, {1, 46});   // あ ん
        // Set only after phrases 1 and 10 are stored, so the gap of 40 goes into the bank with
        // phrase 3.
        slotControls.setPhraseGap(40);
        registerKana(3, {47});       // きゃ, PhraseGap 40
        score.clearScore();
        // Leaves one syllable in the Score that is in no phrase, so a test can tell an emptied
        // Score from an untouched one.
        score.pressKana(*kanaByButton(2));
        bankCommands.refreshLyricList();
        // Registering phrase 3 left 4 selected; the tests below expect this 5 to survive New and
        // Open.
        phrases.selected = 5;
        fileChooser.chosen = "filled.kns";
        // Saving makes the bank count as unchanged. Without it New and Open would first ask about
        // saving, and the tests that expect no question or only the file dialog would fail. It
        // also puts filled.kns into the recent files and makes it the file in use.
        files.saveProjectAs();
        fileStore.files.clear();
        // With nothing chosen, a dialog opened after this acts as cancelled until a test names a
        // file.
        fileChooser.chosen.reset();
        slotControls.changes.clear();
        fileChooser.asked.clear();
    }
};

// A command that writes a file, with what the tests expect of it. content builds the expected
// bytes straight from the bank, so the file is compared with the writer's own output and not with
// a stored sample.
struct WriteCommand {
    const char* name;
    void (FileCommands::*run)();
    const char* dialog;
    Bytes (*content)(const PhraseBank&);
    const char* failureText;
};

const WriteCommand kWriteCommands[] = {
    // command        run                      dialog         content            failure
    {"save", &FileCommands::saveProjectAs, "SaveDialog1", writeProjectFile, "書き込みエラー！"},
    {"SMF", &FileCommands::exportSmf, "SaveDialog2", writeSmf, "エラー！"},
};

TEST_F(FileCommandsTest, SaveAndExportAskBeforeReplacingAFileAndOnlyThen)
{
    // The export needs syllables in the bank: without them it shows no dialog and writes nothing.
    fillEverything();
    const struct {
        const char* what;
        std::optional<std::string> chosen;
        bool answer;
        Names asked;
        bool written;
    } cases[] = {
        // what               chosen      answer  asked                                  written
        {"cancelled", std::nullopt, true, {"dialog"}, false},
        {"a new name", "new", false, {"dialog"}, true},
        {"replace: no", "earlier", false, {"dialog", "上書きしますか？"}, false},
        {"replace: yes", "earlier", true, {"dialog", "上書きしますか？"}, true},
    };
    for (const WriteCommand& command : kWriteCommands) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(command.name) + ", " + c.what);
            fileStore.files = {{"earlier", kEarlierFile}};
            fileChooser.asked.clear();
            fileChooser.chosen = c.chosen;
            fileChooser.answer = c.answer;
            (files.*command.run)();

            Names asked = c.asked;
            // The table says dialog in the first place; the real name differs between save and
            // export and is filled in here.
            asked.front() = command.dialog;
            EXPECT_EQ(fileChooser.asked, asked);
            const std::string target = c.chosen.value_or("earlier");
            if (c.written) {
                EXPECT_EQ(fileStore.files.at(target), command.content(bank));
            } else {
                // One file in the store, with its old bytes, shows that nothing was written under
                // another name either.
                EXPECT_EQ(fileStore.files.size(), 1u);
                EXPECT_EQ(fileStore.files.at("earlier"), kEarlierFile);
            }
        }
    }
    EXPECT_TRUE(errors.reported.empty());
}

TEST_F(FileCommandsTest, AFailedWriteShowsItsCommandsTextAndChangesNothing)
{
    fillEverything();
    const PhraseBank before = bank;
    fileStore.failWrites = true;
    fileChooser.chosen = "earlier";
    for (const WriteCommand& command : kWriteCommands) {
        fileStore.files = {{"earlier", kEarlierFile}};
        errors.texts.clear();
        (files.*command.run)();
        EXPECT_THAT(errors.texts, ElementsAre(command.failureText)) << command.name;
        EXPECT_EQ(fileStore.files.at("earlier"), kEarlierFile);
        EXPECT_EQ(bankDifference(bank, before), "");
    }

    fileStore.failWrites = false;
    errors.texts.clear();
    // Writing works again at this point, so the failure comes from turning the bank into text.
    // That has to happen before the file is touched, or the earlier content would be lost.
    bank.entry(2)[0].Kana = "한";  // no such character in code page 932
    files.saveProjectAs();
    EXPECT_THAT(errors.texts, ElementsAre("書き込みエラー！"));
    EXPECT_EQ(fileStore.files.at("earlier"), kEarlierFile);
}

TEST_F(FileCommandsTest, OpenEmptiesTheScoreAndTheLyricListBeforeItsDialogAlsoWhenCancelled)
{
    fillEverything();
    const PhraseBank before = bank;
    const auto boxes = phrases.boxes;
    // Neither text nor the -1 can come from an emptied Score, so these checks fail if the dialog
    // never opens.
    std::string displayAtDialog = "not asked", listAtDialog;
    int countAtDialog = -1;
    fileChooser.whileOpen = [&] {
        displayAtDialog = kana.display;
        listAtDialog = phrases.list;
        countAtDialog = state.score.count();
    };
    // fillEverything left nothing chosen, so this dialog is cancelled. The Score and the list are
    // gone all the same, while the bank and the boxes stay.
    files.openProject();

    EXPECT_THAT(fileChooser.asked, ElementsAre("OpenDialog1"));
    EXPECT_EQ(displayAtDialog, "");
    EXPECT_EQ(listAtDialog, "");
    EXPECT_EQ(countAtDialog, 0);
    // The slot itself must be empty, not just the count: it held the syllable of kana button 2.
    EXPECT_EQ(state.score.slot(1).ScoreText, "");
    EXPECT_EQ(state.score.slot(1).PhonemeCode, 0);
    EXPECT_EQ(phrases.boxes, boxes);
    EXPECT_EQ(bankDifference(bank, before), "");
    EXPECT_TRUE(slotControls.changes.empty()) << "the slot controls keep their positions";
    EXPECT_TRUE(errors.reported.empty());
}

TEST_F(FileCommandsTest, OpenReplacesTheBankAndEveryLyricBoxAndLeavesTheRest)
{
    fillEverything();
    // The file has no place for this value, so it must outlast the open. For the same reason it
    // does not count as a change, and no save question comes first.
    bank.entry(10)[PhraseBank::kPhraseGapRecord].Gap = 66;
    ProjectLines lines;
    lines.at(2, Field::SyllableCount) = "2";
    lines.at(2, Field::Kana, 0) = "\x82\xA9";  // か
    lines.at(2, Field::PhonemeCode, 0) = "5";
    lines.at(2, Field::Kana, 1) = "\x83\x94";  // ヴ, which no kana button has
    // Only the low byte of the number is kept: 300 - 256 = 44, which is within range and is
    // accepted. A 200 stays 200 and is refused, as the next test shows.
    lines.at(2, Field::PhonemeCode, 1) = "300";
    lines.at(2, Field::PitchStep, 1) = "12";
    fileStore.files["song.kns"] = lines.bytes();
    fileChooser.chosen = "song.kns";
    files.openProject();

    EXPECT_TRUE(errors.reported.empty());
    EXPECT_EQ(phrases.boxes[1], "かヴ");
    // These are the phrases fillEverything registered; the file has no syllables for them, so
    // their boxes must become empty.
    for (int k : {1, 3, 10})
        EXPECT_EQ(phrases.boxes[static_cast<std::size_t>(k - 1)], "") << "phrase " << k << " was replaced too";
    const PhraseEntry& two = bank.entry(2);
    EXPECT_EQ(bank.syllableCount(2), 2);
    EXPECT_EQ(two[1].PhonemeCode, 44);
    EXPECT_EQ(two[1].PitchStep, 12);
    EXPECT_EQ(bank.syllableCount(1), 0);
    // Phrase 3 held a gap of 40 before, and the file gives 0.
    EXPECT_EQ(bank.phraseGap(3), 0);
    EXPECT_EQ(bank.phraseGap(10), 66) << "phrase 10's PhraseGap is not in the file";
    EXPECT_EQ(phrases.list, "") << "the list shows the new lyrics only once refreshed";
    EXPECT_EQ(phrases.selected, 5);
    EXPECT_EQ(state.score.count(), 0);
    EXPECT_TRUE(slotControls.changes.empty());
}

TEST_F(FileCommandsTest, AFailedOpenLeavesTheBankAndTheLyricBoxesAsTheyWere)
{
    fillEverything();
    const PhraseBank before = bank;
    const auto boxes = phrases.boxes;
    ProjectLines truncated;
    // A valid change ahead of the missing last line. A loader that wrote into the bank while
    // reading would leave 3 in phrase 1, so the whole file has to be read before the bank is
    // replaced.
    truncated.at(1, Field::SyllableCount) = "3";
    truncated.lines.pop_back();
    ProjectLines highCode;
    // Phrase 7 has no syllables in this file, and still the code in its fifth record is checked:
    // records beyond the count must be valid too.
    highCode.at(7, Field::PhonemeCode, 4) = "200";
    ProjectLines longPhrase;
    // A phrase holds at most 10 syllables, so 11 is the first count refused.
    longPhrase.at(9, Field::SyllableCount) = "11";
    ProjectLines notShiftJis;
    // 0x82 begins a two-byte Shift-JIS character, as in 82 A9 for か, and here the second byte is
    // absent.
    notShiftJis.at(6, Field::Kana, 0) = "\x82";
    const std::pair<const char*, std::optional<Bytes>> cases[] = {
        {"518 lines", truncated.bytes()},
        {"PhonemeCode 200", highCode.bytes()},
        {"11 syllables", longPhrase.bytes()},
        {"a cut Shift-JIS character", notShiftJis.bytes()},
        {"no such file", std::nullopt},
    };
    fileChooser.chosen = "song.kns";
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        fileStore.files.clear();
        if (file)
            fileStore.files["song.kns"] = *file;
        errors.texts.clear();
        files.openProject();
        EXPECT_THAT(errors.texts, ElementsAre("読み込みエラー！"));
        EXPECT_EQ(bankDifference(bank, before), "");
        EXPECT_EQ(phrases.boxes, boxes);
        // The Score and the lyric list are emptied before the file is read, so a failed open does
        // not bring them back.
        EXPECT_EQ(state.score.count(), 0);
        EXPECT_EQ(phrases.list, "");
    }
}

TEST_F(FileCommandsTest, OpeningANamedFileAsksNothingAndLoadsAsOpenDoes)
{
    fillEverything();
    ProjectLines lines;
    lines.at(4, Field::SyllableCount) = "1";
    lines.at(4, Field::Kana, 0) = "\x82\xA0";  // あ
    lines.at(4, Field::PhonemeCode, 0) = "0";
    lines.at(4, Field::PitchStep, 0) = "30";
    fileStore.files["/songs/song.kns"] = lines.bytes();
    files.openProjectFile("/songs/song.kns");

    // Not even the save question appears, because fillEverything saved the bank and nothing has
    // changed since.
    EXPECT_TRUE(fileChooser.asked.empty());
    EXPECT_TRUE(errors.reported.empty());
    EXPECT_EQ(phrases.boxes[3], "あ");
    EXPECT_EQ(phrases.boxes[0], "");
    EXPECT_EQ(bank.syllableCount(4), 1);
    EXPECT_EQ(bank.entry(4)[0].PitchStep, 30);
    EXPECT_EQ(bank.syllableCount(1), 0);
    EXPECT_EQ(state.score.count(), 0);
    EXPECT_EQ(phrases.list, "");
}

TEST_F(FileCommandsTest, ARefusedNamedFileShowsReadErrorAndChangesNoPhrase)
{
    fillEverything();
    const PhraseBank before = bank;
    const auto boxes = phrases.boxes;
    ProjectLines highCode;
    // 128 is the first value above 127, the largest a 7-bit MIDI data byte can hold.
    highCode.at(2, Field::PhonemeCode, 0) = "128";
    fileStore.files["high.kns"] = highCode.bytes();
    // One byte over the limit, so the size alone is enough to refuse it.
    fileStore.files["large.kns"] = Bytes(kMaxProjectFileBytes + 1, '0');
    for (const char* path : {"high.kns", "large.kns", "missing.kns"}) {
        SCOPED_TRACE(path);
        errors.texts.clear();
        files.openProjectFile(path);
        EXPECT_THAT(errors.texts, ElementsAre("読み込みエラー！"));
        EXPECT_EQ(bankDifference(bank, before), "");
        EXPECT_EQ(phrases.boxes, boxes);
        EXPECT_EQ(state.score.count(), 0);
    }
    EXPECT_TRUE(fileChooser.asked.empty());
}

TEST_F(FileCommandsTest, NewEmptiesTheScoreTheLyricsAndTheWholeBankWithoutAQuestion)
{
    fillEverything();
    // Open keeps this gap because the file does not hold it, but New has to clear it. It does not
    // count as a change, so New still asks nothing.
    bank.entry(10)[PhraseBank::kPhraseGapRecord].Gap = 66;
    files.newProject();

    EXPECT_TRUE(fileChooser.asked.empty());
    EXPECT_EQ(kana.display, "");
    EXPECT_EQ(phrases.list, "");
    EXPECT_EQ(phrases.boxes, (std::array<std::string, 10>{}));
    EXPECT_EQ(state.score.count(), 0);
    EXPECT_EQ(state.score.slot(1).ScoreText, "");
    EXPECT_EQ(state.score.slot(1).PhonemeCode, 0);
    EXPECT_EQ(bankDifference(bank, PhraseBank{}), "") << "pitch, length and gap 0, phrase 10's PhraseGap too";
    EXPECT_TRUE(slotControls.changes.empty());
    EXPECT_EQ(phrases.selected, 5);
}

TEST_F(FileCommandsTest, SaveWritesTheFileInUseAndAsksForANameOnlyWhenThereIsNone)
{
    registerKana(1, {6, 11});
    EXPECT_TRUE(files.changed());
    fileChooser.chosen = "song.kns";
    // No file is in use yet, so this acts as Save As: it shows the dialog and takes song.kns as
    // the file in use.
    files.saveProject();
    EXPECT_THAT(fileChooser.asked, ElementsAre("SaveDialog1"));
    EXPECT_EQ(song.path, "song.kns");
    EXPECT_FALSE(song.changed);

    registerKana(2, {1});
    EXPECT_TRUE(files.changed());
    fileChooser.asked.clear();
    // If a dialog did open now it would be cancelled, so the new content in song.kns also proves
    // that the save went straight to the file.
    fileChooser.chosen.reset();
    files.saveProject();
    EXPECT_TRUE(fileChooser.asked.empty()) << "no dialog, and no question before replacing its own file";
    EXPECT_EQ(fileStore.files.at("song.kns"), writeProjectFile(bank));
    EXPECT_FALSE(song.changed);

    // The bank was just saved, so New asks nothing. It also drops the file in use, which is why
    // the next save has to show its dialog again.
    files.newProject();
    EXPECT_EQ(song.path, "");
    files.saveProject();
    EXPECT_THAT(fileChooser.asked, ElementsAre("SaveDialog1"));
}

TEST_F(FileCommandsTest, AnOldFormSongIsSavedOnlyUnderANewName)
{
    // The content is what a .kns file would hold, so only the name can mark this song as one of
    // the old form.
    fileStore.files["old.txt"] = writeProjectFile(PhraseBank{});
    fileChooser.chosen = "old.txt";
    files.openProject();
    EXPECT_EQ(song.path, "old.txt");
    registerKana(1, {6});
    fileChooser.asked.clear();
    fileChooser.chosen = "new.kns";
    files.saveProject();
    EXPECT_THAT(fileChooser.asked, ElementsAre("SaveDialog1"));
    // The old file keeps the empty bank it was opened with, though phrase 1 has been registered
    // since; the change went to new.kns, which becomes the file in use.
    EXPECT_EQ(fileStore.files.at("old.txt"), writeProjectFile(PhraseBank{}));
    EXPECT_EQ(song.path, "new.kns");
}

TEST_F(FileCommandsTest, ChangedMeansTheBankWouldBeSavedOtherwise)
{
    EXPECT_FALSE(files.changed()) << "a fresh bank";
    registerKana(1, {6});
    EXPECT_TRUE(files.changed());
    state.score.clear();
    // Registers phrase 1 with no syllables. The next line sets a pitch in a record that is not
    // sung, and this still counts because a save writes such records as well.
    registerKana(1, {});
    bank.entry(1)[0].PitchStep = 24;
    EXPECT_TRUE(files.changed()) << "an emptied phrase still holds its pitches";
    // Assigned directly, past the commands. changed() turns false again because it compares what
    // would be saved with what was last saved or loaded, rather than remembering that an edit took
    // place.
    bank = PhraseBank{};
    EXPECT_FALSE(files.changed()) << "back as it began";
    bank.entry(10)[PhraseBank::kPhraseGapRecord].Gap = 30;
    EXPECT_FALSE(files.changed()) << "phrase 10's PhraseGap is not saved";
    state.score.enter("あ", 0, true);
    EXPECT_FALSE(files.changed()) << "the Score is not saved";
}

TEST_F(FileCommandsTest, TheSaveQuestionComesBeforeNewAndOpenOnlyWhenTheBankChanged)
{
    const struct {
        const char* what;
        bool changed;
        SaveAnswer answer;
        bool failingSave;
        Names asked;
        bool goesOn;
        bool saved;
    } cases[] = {
        // what              changed answer               fails  asked                                 on     saved
        {"unchanged", false, SaveAnswer::Cancel, false, {}, true, false},
        {"キャンセル", true, SaveAnswer::Cancel, false, {"変更を保存しますか？"}, false, false},
        {"保存しない", true, SaveAnswer::Discard, false, {"変更を保存しますか？"}, true, false},
        {"保存", true, SaveAnswer::Save, false, {"変更を保存しますか？", "SaveDialog1"}, true, true},
        {"保存, failed", true, SaveAnswer::Save, true, {"変更を保存しますか？", "SaveDialog1"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer of the case before still holds here. After キャンセル this New is refused and
        // phrase 1 stays, which does not matter, as the next case registers the same syllable
        // there again.
        files.newProject();
        fileStore.files.clear();
        if (c.changed)
            registerKana(1, {6});
        // Copied because a New that goes on empties the bank, and the saved file is compared with
        // what the bank held before.
        const PhraseBank before = bank;
        fileChooser.asked.clear();
        fileChooser.saveAnswer = c.answer;
        fileChooser.chosen = "song.kns";
        // Only the save inside the New below may fail; it is lifted right after, so the next case
        // starts with a store that works.
        fileStore.failWrites = c.failingSave;
        files.newProject();
        fileStore.failWrites = false;

        EXPECT_EQ(fileChooser.asked, c.asked);
        EXPECT_EQ(bank == PhraseBank{}, c.goesOn || !c.changed);
        // A cancelled question and a failed save end alike: the bank stays whole, since going on
        // would lose a song that is stored nowhere.
        if (!c.goesOn) {
            EXPECT_EQ(bankDifference(bank, before), "") << "the new was cancelled";
        }
        EXPECT_EQ(fileStore.files.contains("song.kns"), c.saved);
        if (c.saved) {
            EXPECT_EQ(fileStore.files.at("song.kns"), writeProjectFile(before));
        }
    }
    // Makes sure there is a change to ask about. Cancel must stop Open at the question, before its
    // own dialog appears.
    registerKana(1, {6});
    fileChooser.saveAnswer = SaveAnswer::Cancel;
    fileChooser.asked.clear();
    files.openProject();
    EXPECT_THAT(fileChooser.asked, ElementsAre("変更を保存しますか？")) << "no file dialog after キャンセル";
}

TEST_F(FileCommandsTest, AFailureNamesItsReasonInTheWindowsWords)
{
    ProjectLines longPhrase;
    longPhrase.at(2, Field::SyllableCount) = "11";
    fileStore.files["long.kns"] = longPhrase.bytes();
    files.openProjectFile("long.kns");
    bank.entry(2)[0].Kana = "한";  // no such character in code page 932
    fileChooser.chosen = "song.kns";
    files.saveProjectAs();
    // texts holds the heading each command shows and reasons the cause beneath it. Both commands
    // fail here, the open first, so the entries come in that order.
    EXPECT_THAT(errors.texts, ElementsAre("読み込みエラー！", "書き込みエラー！"));
    EXPECT_THAT(errors.reasons, ElementsAre("プロジェクトファイルとして読めません（53行目）", "Shift-JISで書けない文字があります"));
}

TEST_F(FileCommandsTest, ExportOfABankWithoutSyllablesShowsNoDialog)
{
    registerKana(4, {});
    // The bank now differs from an empty one but has nothing to sing; the export must go by
    // syllables and not by whether anything is stored.
    bank.entry(4)[PhraseBank::kPhraseGapRecord].Gap = 20;
    // A dialog would have returned this name, so the empty store below shows that the export
    // stopped before asking.
    fileChooser.chosen = "song.mid";
    files.exportSmf();
    EXPECT_TRUE(fileChooser.asked.empty());
    EXPECT_TRUE(fileStore.files.empty());
    EXPECT_TRUE(errors.reported.empty());
}

TEST_F(FileCommandsTest, ExportWritesTheBankAsItWasBeforeTheDialogOpened)
{
    registerKana(1, {6, 11});
    const Bytes expected = writeSmf(bank);
    // Erases phrase 1 while the dialog is open. The export has to build its bytes before it asks,
    // or the file would hold an empty bank instead of the two syllables in expected.
    fileChooser.whileOpen = [this] { bankCommands.erasePhrase(1); };
    fileChooser.chosen = "song.mid";
    files.exportSmf();
    EXPECT_EQ(fileStore.files.at("song.mid"), expected);
}

TEST_F(FileCommandsTest, AFileOpenedOrSavedBecomesTheMostRecentAndAFailedOneDoesNot)
{
    fillEverything();
    files.clearRecentFiles();  // the fixture's own save
    fileStore.files["/songs/a.kns"] = writeProjectFile(bank);
    fileChooser.chosen = "/songs/a.kns";
    files.openProject();
    fileChooser.chosen = "/songs/b.kns";
    files.saveProjectAs();
    // Opening a again moves it to the front instead of adding it twice: the list goes from a, to b
    // and a, to a and b.
    files.openProjectFile("/songs/a.kns");
    EXPECT_THAT(files.recentFiles(), ElementsAre("/songs/a.kns", "/songs/b.kns"));

    fileStore.files["/songs/broken.kns"] = kEarlierFile;
    files.openProjectFile("/songs/broken.kns");
    fileStore.failWrites = true;
    fileChooser.chosen = "/songs/full.kns";
    files.saveProjectAs();
    // writeSmf output goes through the same failing store, so the export reports its own text and
    // leaves the list alone.
    files.exportSmf();
    EXPECT_THAT(errors.texts, ElementsAre("読み込みエラー！", "書き込みエラー！", "エラー！"));
    EXPECT_THAT(files.recentFiles(), ElementsAre("/songs/a.kns", "/songs/b.kns")) << "only project files that worked";
}

TEST_F(FileCommandsTest, ARecentFileOpensAsOpenDoesAndOneThatHasGoneLeavesTheListAndNothingElse)
{
    fillEverything();
    files.clearRecentFiles();  // the fixture's own save
    const Bytes songFile = writeProjectFile(bank);
    fileStore.files["/songs/a.kns"] = songFile;
    fileStore.files["/songs/b.kns"] = songFile;
    files.openProjectFile("/songs/b.kns");
    files.openProjectFile("/songs/a.kns");
    // The name stays in the recent list while its file is gone, the state openRecentFile has to
    // deal with.
    fileStore.files.erase("/songs/a.kns");
    // Gives the Score something to lose; opening the two files emptied it, and a count of 0 would
    // not show whether it was emptied again.
    score.pressKana(*kanaByButton(2));
    const PhraseBank before = bank;
    const int count = state.score.count();

    // The file is looked for before anything is emptied. The ordinary open differs here: with a
    // missing file it has already emptied the Score and the list when it fails.
    files.openRecentFile("/songs/a.kns");
    EXPECT_THAT(errors.texts, ElementsAre("ファイルが見つかりません。最近使ったファイルの一覧から外しました。"));
    EXPECT_THAT(errors.reported, ElementsAre("/songs/a.kns: no such file"));
    EXPECT_THAT(files.recentFiles(), ElementsAre("/songs/b.kns"));
    EXPECT_EQ(state.score.count(), count) << "the Score is not emptied for a file that is not there";
    EXPECT_EQ(bankDifference(bank, before), "");
    EXPECT_TRUE(fileChooser.asked.empty());

    // Makes the bank differ from the song in use, so the load below is visible and the save
    // question has a reason to appear.
    bank = PhraseBank{};
    files.openRecentFile("/songs/b.kns");
    EXPECT_EQ(bankDifference(bank, before), "");
    EXPECT_EQ(state.score.count(), 0);
    EXPECT_THAT(files.recentFiles(), ElementsAre("/songs/b.kns"));
    EXPECT_THAT(fileChooser.asked, ElementsAre("変更を保存しますか？"))
        << "no file dialog; the emptied bank is offered to be saved first, as before any open";

    files.clearRecentFiles();
    EXPECT_TRUE(files.recentFiles().empty());
}

}  // namespace
}  // namespace pomelux::test
