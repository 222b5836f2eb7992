/*
 * Drives the real main window and checks its ten phrases: controls are found by object name,
 * clicked or moved, and the results read from the lyric boxes, slot bars, list, clipboard and
 * session. Keys fill the score, registration copies score and bar positions into the bank entry of
 * the selected phrase, and recall puts an entry back into both. The list is a snapshot, so erasing
 * a phrase does not show in it until the next refresh. Phrase numbers run from 1 to 10, but the
 * arrays here and the slots inside a bank entry are indexed from 0.
 */
#include "score/kana_table.h"
#include "support/main_window_fixture.h"
#include "ui/phrase_panel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>

#include <array>
#include <string_view>

namespace pomelux::test {
namespace {

struct PhraseNames {
    const char* select;
    const char* caption;
    const char* lyric;
    const char* erase;
    const char* quickSelect;
    const char* quickCaption;
    // Null for phrases 6 to 10, which have no repeat bar, so it must be tested before a lookup;
    // repeatHint is null in the same rows.
    const char* repeat;
    const char* repeatHint;
};

// The names and captions the window must carry, written out rather than derived.
constexpr std::array<PhraseNames, 10> kPhrases = {{
    // selection     caption        lyric     erase        quick    caption  repeat bar     hint
    {"RadioButton23", "ﾌﾚｰｽﾞ　1 ", "Edit4", "Button140", "Button155", "1", "ScrollBar23", "歌詞1のリピート回数（1～4）"},
    {"RadioButton24", "ﾌﾚｰｽﾞ　2", "Edit5", "Button141", "Button156", "2", "ScrollBar24", "歌詞2のリピート回数（1～4）"},
    {"RadioButton25", "ﾌﾚｰｽﾞ　3", "Edit6", "Button142", "Button157", "3", "ScrollBar25", "歌詞3のリピート回数（1～4）"},
    {"RadioButton26", "ﾌﾚｰｽﾞ　4", "Edit7", "Button143", "Button158", "4", "ScrollBar26", "歌詞4のリピート回数（1～4）"},
    {"RadioButton27", "ﾌﾚｰｽﾞ　5", "Edit8", "Button144", "Button159", "5", "ScrollBar27", "歌詞5のリピート回数（1～4）"},
    {"RadioButton28", "ﾌﾚｰｽﾞ　6", "Edit9", "Button145", "Button160", "6", nullptr, nullptr},
    {"RadioButton29", "ﾌﾚｰｽﾞ　7", "Edit10", "Button146", "Button161", "7", nullptr, nullptr},
    {"RadioButton30", "ﾌﾚｰｽﾞ　8", "Edit11", "Button147", "Button162", "8", nullptr, nullptr},
    {"RadioButton31", "ﾌﾚｰｽﾞ　9", "Edit12", "Button148", "Button163", "9", nullptr, nullptr},
    {"RadioButton32", "ﾌﾚｰｽﾞ　10", "Edit13", "Button149", "Button164", "10", nullptr, nullptr},
}};

// In this array and the next two, index i belongs to slot i + 1.
const char* const kPitchBars[] = {"ScrollBar1", "ScrollBar2", "ScrollBar3", "ScrollBar4", "ScrollBar5",
                                  "ScrollBar6", "ScrollBar7", "ScrollBar8", "ScrollBar9", "ScrollBar10"};
const char* const kLengthBars[] = {"TrackBar2", "TrackBar3", "TrackBar4", "TrackBar5", "TrackBar6",
                                   "TrackBar7", "TrackBar8", "TrackBar9", "TrackBar10", "TrackBar11"};
// Slots 1 to 9 use TrackBar12 to TrackBar20 but slot 10 uses TrackBar24, so the name cannot be
// computed from the slot number.
const char* const kGapBars[] = {"TrackBar12", "TrackBar13", "TrackBar14", "TrackBar15", "TrackBar16",
                                "TrackBar17", "TrackBar18", "TrackBar19", "TrackBar20", "TrackBar24"};

const QString kEmptyList = QStringLiteral("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");

class PhrasePanelTest : public MainWindowTest {
protected:
    // Expects k from 1 to 10. For k = 0 the cast turns -1 into a huge index and at() throws
    // instead of reading outside the table.
    static const PhraseNames& names(int k) { return kPhrases.at(static_cast<std::size_t>(k - 1)); }

    PhrasePanel* panel() const { return find<PhrasePanel>("Panel7"); }
    QRadioButton* radio(int k) const { return find<QRadioButton>(names(k).select); }
    QString lyricBox(int k) const { return text(names(k).lyric); }
    QPlainTextEdit* memo() const { return find<QPlainTextEdit>("Memo1"); }

    /// The selected phrase as the radio buttons show it (0: none, -1: more than one).
    int selected() const
    {
        int found = 0;
        // The loop runs on after a match: a second checked button turns found into -1, and as -1
        // also counts as true, a third leaves it there.
        for (int k = 1; k <= 10; ++k)
            if (radio(k)->isChecked())
                found = found ? -1 : k;
        return found;
    }

    // Finds the key of a syllable by a linear search of KanaTable and clicks its button. FAIL
    // returns from this helper alone, so after an unknown syllable the test is marked failed but
    // carries on without it.
    void press(std::string_view kana)
    {
        for (const KanaKey& key : KanaTable)
            if (key.kana == kana) {
                click(QByteArray("Button" + QByteArray::number(key.button)).constData());
                return;
            }
        FAIL() << kana;
    }

    // Empties the score, presses the keys, selects phrase k and registers. The selection must come
    // before Button122, which stores into the selected phrase and then moves the selection on: k =
    // 3 leaves 4 selected. The score keeps its syllables afterwards.
    void registerInto(int k, std::initializer_list<std::string_view> kana)
    {
        click("Button118");
        for (std::string_view syllable : kana)
            press(syllable);
        radio(k)->click();
        click("Button122");
    }

    std::vector<int> positions(const char* const (&bars)[10]) const
    {
        std::vector<int> values;
        for (const char* bar : bars)
            values.push_back(slider(bar)->value());
        return values;
    }

    static std::vector<int> tenTimes(int value) { return std::vector<int>(10, value); }
};

TEST_F(PhrasePanelTest, RowsFollowTheTable)
{
    EXPECT_EQ(panel()->geometry(), QRect(572, 238, 331, 330));
    for (int k = 1; k <= 10; ++k) {
        const PhraseNames& n = names(k);
        EXPECT_EQ(radio(k)->text(), QString::fromUtf8(n.caption)) << k;
        EXPECT_EQ(radio(k)->isChecked(), k == 1) << k;
        EXPECT_TRUE(find<QLineEdit>(n.lyric)->isReadOnly()) << k;
        EXPECT_EQ(lyricBox(k), QString()) << k;
        EXPECT_EQ(find<QAbstractButton>(n.erase)->text(), QStringLiteral("消去")) << k;
        EXPECT_EQ(find<QAbstractButton>(n.quickSelect)->text(), QString::fromUtf8(n.quickCaption)) << k;
        // A bar at position 0 means one time, which is also the count for the phrases without a
        // bar.
        EXPECT_EQ(panel()->repeatCount(k), 1) << k;
        if (n.repeat) {
            auto* bar = find<QScrollBar>(n.repeat);
            EXPECT_EQ(bar->orientation(), Qt::Horizontal);
            EXPECT_EQ(bar->minimum(), 0);
            EXPECT_EQ(bar->maximum(), 3);
            EXPECT_EQ(bar->value(), 0);
            EXPECT_EQ(bar->toolTip(), QString::fromUtf8(n.repeatHint));
            EXPECT_EQ(bar->accessibleName(), QString::fromUtf8(n.repeatHint));
        }
    }
    // Limited to direct children because the scroll bars of the list sit deeper in the widget tree
    // and would otherwise be counted with the five repeat bars.
    EXPECT_EQ(panel()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly).size(), 5);
}

TEST_F(PhrasePanelTest, ButtonsListAndReadingControlsAsDesigned)
{
    const std::tuple<const char*, const char*, const char*> buttons[] = {
        {"Button122", "ﾌﾚｰｽﾞ登録", "指定された歌詞バンクに登録します"},
        {"Button124", "表示更新", "歌詞テキストを更新"},
        {"Button123", "全選択コピー", "歌詞テキストをクリップボードにコピー"},
        {"Button120", "連続読上げ", "歌詞1～10を読上げます"},
        {"Button125", "停止", ""},
        {"CheckBox6", "ﾌﾚｰｽﾞ1-5に制限", "読上げを歌詞1～5に制限する"},
        {"CheckBox2", "リピート", ""},
    };
    for (auto [name, caption, hint] : buttons) {
        EXPECT_EQ(find<QAbstractButton>(name)->text(), QString::fromUtf8(caption)) << name;
        EXPECT_EQ(find<QAbstractButton>(name)->toolTip(), QString::fromUtf8(hint)) << name;
    }
    EXPECT_FALSE(find<QCheckBox>("CheckBox6")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_FALSE(panel()->limitToFive());
    EXPECT_FALSE(panel()->repeatAll());

    QPlainTextEdit* list = memo();
    EXPECT_TRUE(list->isReadOnly());
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(list->toPlainText(), QString());

    // The start position 5 is displayed as 0, so the label and speedPosition() differ by 5.
    QAbstractSlider* speed = slider("TrackBar26");
    EXPECT_EQ(speed->minimum(), 0);
    EXPECT_EQ(speed->maximum(), 7);
    EXPECT_EQ(speed->value(), 5);
    EXPECT_EQ(speed->toolTip(), QStringLiteral("初期値　0"));
    EXPECT_EQ(speed->accessibleName(), QStringLiteral("発声速度"));
    EXPECT_EQ(panel()->speedPosition(), 5);
    EXPECT_EQ(find<QLabel>("Label44")->text(), QStringLiteral("0"));
}

// Child geometry is in the panel's coordinates, hence the comparison with rect() and not with the
// panel's own geometry(). Pairs are visited from both sides, so one overlap is reported twice.
TEST_F(PhrasePanelTest, EveryControlFitsThePanelWithoutOverlap)
{
    const QList<QWidget*> children = panel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        EXPECT_TRUE(panel()->rect().contains(child->geometry()))
            << child->objectName().toStdString() << " " << child->x() << "," << child->y();
        for (QWidget* other : children) {
            if (other != child) {
                EXPECT_FALSE(child->geometry().intersects(other->geometry()))
                    << child->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
            }
        }
    }
}

TEST_F(PhrasePanelTest, SpeedDisplayShowsTheDistanceFromTheStart)
{
    // The label shows position minus 5: 0 gives -5 and 7 gives 2. The slider clamps 12 to its
    // maximum of 7, which gives 2 again; coming right after 3, it still has to change the label
    // from -2.
    const std::pair<int, const char*> cases[] = {{0, "-5"}, {7, "2"}, {3, "-2"}, {12, "2"}, {5, "0"}};
    for (auto [position, shown] : cases) {
        slider("TrackBar26")->setValue(position);
        EXPECT_EQ(find<QLabel>("Label44")->text(), QString::fromLatin1(shown)) << position;
    }
}

TEST_F(PhrasePanelTest, RepeatBarsGiveTheNumberOfTimes)
{
    find<QScrollBar>("ScrollBar25")->setValue(3);
    // Clamped to the maximum of 3, so phrase 2 reports 3 + 1 = 4 times, just like phrase 3.
    find<QScrollBar>("ScrollBar24")->setValue(9);
    EXPECT_EQ(panel()->repeatCount(3), 4);
    EXPECT_EQ(panel()->repeatCount(2), 4);
    EXPECT_EQ(panel()->repeatCount(1), 1);
    EXPECT_EQ(panel()->repeatCount(8), 1);
    click("CheckBox6");
    click("CheckBox2");
    EXPECT_TRUE(panel()->limitToFive());
    EXPECT_TRUE(panel()->repeatAll());
}

TEST_F(PhrasePanelTest, ReadingButtonsAskTheirLoop)
{
    // A QSignalSpy records emissions from its construction onwards, so both must exist before the
    // clicks.
    QSignalSpy start(panel(), &PhrasePanel::continuousReadRequested);
    QSignalSpy stop(panel(), &PhrasePanel::continuousStopRequested);
    click("Button125");
    EXPECT_EQ(stop.count(), 1);
    click("Button120");
    EXPECT_EQ(start.count(), 1);
}

// The second syllable is written with two characters, so three characters in the box go with a
// count of 2: the bank counts syllables.
TEST_F(PhrasePanelTest, RegistrationFillsTheLyricBoxAndMovesTheSelectionOn)
{
    registerInto(3, {"か", "きゃ"});
    EXPECT_EQ(lyricBox(3), QStringLiteral("かきゃ"));
    EXPECT_EQ(window->session().bank().syllableCount(3), 2);
    EXPECT_EQ(selected(), 4);
    for (int k : {1, 2, 4, 5, 10})
        EXPECT_EQ(lyricBox(k), QString()) << k;
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Phrase 10 has no successor, so the second registration needs no new selection. Going from three
// syllables to one shows that nothing of the longer phrase stays behind in the box or the count.
TEST_F(PhrasePanelTest, PhraseTenStaysSelectedAndIsOverwritten)
{
    registerInto(10, {"あ", "い", "う"});
    EXPECT_EQ(selected(), 10);
    EXPECT_EQ(lyricBox(10), QStringLiteral("あいう"));
    click("Button118");
    press("ん");
    click("Button122");
    EXPECT_EQ(selected(), 10);
    EXPECT_EQ(lyricBox(10), QStringLiteral("ん"));
    EXPECT_EQ(window->session().bank().syllableCount(10), 1);
}

// With an empty list registerInto() clears the score and registers at once. The entry drops from
// two syllables to 0, and the selection still moves on from 2 to 3.
TEST_F(PhrasePanelTest, AClearedScoreRegistersAnEmptyPhrase)
{
    registerInto(2, {"さ", "し"});
    registerInto(2, {});
    EXPECT_EQ(window->session().bank().syllableCount(2), 0);
    EXPECT_EQ(lyricBox(2), QString());
    EXPECT_EQ(selected(), 3);
}

TEST_F(PhrasePanelTest, RegistrationStoresTheControlsAsTheyStandThen)
{
    // Slot 3's pitch, length and gap, then slot 10's gap and the phrase gap. Clearing the score
    // and pressing keys come later and must leave these positions alone for the checks to hold.
    slider("ScrollBar3")->setValue(40);
    slider("TrackBar4")->setValue(200);
    slider("TrackBar14")->setValue(50);
    slider("TrackBar24")->setValue(7);
    slider("TrackBar25")->setValue(60);
    registerInto(1, {"た", "ち", "つ", "て"});

    const PhraseBank& bank = window->session().bank();
    EXPECT_EQ(bank.syllableCount(1), 4);
    // Index 2 is slot 3; index 9 further down is slot 10, beyond the four syllables entered.
    const phrase& third = bank.entry(1)[2];
    EXPECT_EQ(std::tie(third.Kana, third.PitchStep, third.Duration, third.Gap),
              std::make_tuple(std::string("つ"), 40, 200, 50));
    EXPECT_EQ(bank.entry(1)[9].Gap, 7) << "slot 10's gap bar";
    EXPECT_EQ(bank.entry(1)[9].Duration, 96) << "slots beyond the count keep their positions too";
    EXPECT_EQ(bank.phraseGap(1), 60);
    slider("TrackBar25")->setValue(10);
    EXPECT_EQ(bank.phraseGap(1), 60);
}

// A phrase without a registration is recalled as zeros, phrase gap included, unlike an erased one.
// A syllable, a gap and a refreshed list are put in place first, so that there is something to
// reset or to leave alone.
TEST_F(PhrasePanelTest, RecallOfANeverRegisteredPhraseEmptiesScoreAndBars)
{
    press("か");
    slider("TrackBar25")->setValue(30);
    click("Button124");
    midi.messages.clear();
    click("Button160");

    EXPECT_EQ(selected(), 6);
    EXPECT_TRUE(window->session().state().flags.PhraseAdvance);
    EXPECT_EQ(window->session().state().score.count(), 0);
    EXPECT_EQ(text("Edit1"), QString());
    EXPECT_EQ(positions(kPitchBars), tenTimes(0));
    EXPECT_EQ(positions(kLengthBars), tenTimes(0));
    EXPECT_EQ(positions(kGapBars), tenTimes(0));
    EXPECT_EQ(slider("TrackBar25")->value(), 0);
    EXPECT_EQ(panel()->lyricList(), kEmptyList) << "recall leaves the list";
    EXPECT_TRUE(midi.messages.empty()) << "recall sends nothing";
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// An erased entry holds pitch 12, length 96 and gap 0 in its slots but keeps its phrase gap of 40,
// whereas a never registered phrase brings the gap bar to 0.
TEST_F(PhrasePanelTest, RecallOfAnErasedPhraseGivesItsDefaultsAndOldPhraseGap)
{
    slider("TrackBar25")->setValue(40);
    registerInto(1, {"か"});
    click("Button140");
    EXPECT_EQ(lyricBox(1), QString());
    EXPECT_EQ(selected(), 2) << "erase leaves the selection";
    EXPECT_EQ(text("Edit1"), QStringLiteral("か")) << "erase leaves the Score";

    midi.messages.clear();
    click("Button155");
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(window->session().state().score.count(), 0);
    EXPECT_EQ(text("Edit1"), QString());
    EXPECT_EQ(positions(kPitchBars), tenTimes(12));
    EXPECT_EQ(positions(kLengthBars), tenTimes(96));
    EXPECT_EQ(positions(kGapBars), tenTimes(0));
    EXPECT_EQ(slider("TrackBar25")->value(), 40);
    EXPECT_TRUE(midi.messages.empty()) << "recall sends nothing";
}

// Recall also selects the phrase, so the next registration goes back to where the syllables came
// from. The pitch bar stands at 50 for phrase 2 in between, so 30 after the recall must have come
// out of the bank.
TEST_F(PhrasePanelTest, RecallThenRegistrationWritesBackIntoTheSameEntry)
{
    slider("ScrollBar1")->setValue(30);
    registerInto(1, {"か", "き"});
    slider("ScrollBar1")->setValue(50);
    registerInto(2, {"さ"});

    click("Button155");
    EXPECT_EQ(text("Edit1"), QStringLiteral("かき"));
    EXPECT_EQ(window->session().state().score.count(), 2);
    EXPECT_EQ(slider("ScrollBar1")->value(), 30);
    press("く");
    click("Button122");

    EXPECT_EQ(lyricBox(1), QStringLiteral("かきく"));
    EXPECT_EQ(window->session().bank().syllableCount(1), 3);
    // The entry is indexed from 0 and slot() from 1, so both sides mean the third syllable.
    EXPECT_EQ(window->session().bank().entry(1)[2].PhonemeCode, window->session().state().score.slot(3).PhonemeCode);
    EXPECT_EQ(lyricBox(2), QStringLiteral("さ"));
    EXPECT_EQ(selected(), 2);
}

TEST_F(PhrasePanelTest, SerialCommandsRecallPhrasesOneToFiveByName)
{
    registerInto(4, {"ら"});
    // Empties the score so that ら can reappear only through the recall of phrase 4.
    click("Button118");
    for (int k = 1; k <= 5; ++k) {
        // The sum supplies the last digit: k = 1 gives Button155Click and k = 5 gives
        // Button159Click. The scheme ends there, as k = 6 would give Button1510Click.
        window->session().InvokeByName("Button15" + std::to_string(4 + k) + "Click");
        EXPECT_EQ(selected(), k);
        EXPECT_EQ(text("Edit1"), k == 4 ? QStringLiteral("ら") : QString()) << k;
    }
}

TEST_F(PhrasePanelTest, EmptyBankListsNineLineEndsAndCopiesExactlyThat)
{
    // Other text goes in first, so a copy that did nothing would be noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    click("Button124");
    EXPECT_EQ(panel()->lyricList(), kEmptyList);
    EXPECT_EQ(memo()->document()->blockCount(), 10);
    click("Button123");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kEmptyList);
}

// Before the first refresh the list has no text at all, not even line ends, and copying it still
// replaces what the clipboard held.
TEST_F(PhrasePanelTest, CopyingAnUnfilledListEmptiesTheClipboard)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    click("Button123");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(PhrasePanelTest, ListShowsTheLyricBoxesAsOfItsLastRefresh)
{
    registerInto(1, {"か", "き"});
    registerInto(3, {"ん"});
    click("Button124");
    // Phrase 2 is empty, hence two line ends between phrases 1 and 3; seven more lead on to phrase
    // 10.
    const QString filled = QStringLiteral("かき\r\n\r\nん\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(panel()->lyricList(), filled);

    click("Button140");
    EXPECT_EQ(panel()->lyricList(), filled) << "erase leaves the list";
    click("Button123");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), filled);
    EXPECT_TRUE(memo()->textCursor().hasSelection());
    EXPECT_EQ(memo()->textCursor().selectionStart(), 0);
    // characterCount() includes the final paragraph separator, so the last cursor position is one
    // less.
    EXPECT_EQ(memo()->textCursor().selectionEnd(), memo()->document()->characterCount() - 1);
    EXPECT_EQ(window->focusWidget(), memo());

    // The refresh reads the boxes again. The first line is now empty but keeps its line end, so
    // phrase 3 stays on the third line.
    click("Button124");
    EXPECT_EQ(panel()->lyricList(), QStringLiteral("\r\n\r\nん\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
}

}  // namespace
}  // namespace pomelux::test
