/*
 * Lays out the phrase rows, the quick-select buttons, the lyric list and the controls of
 * continuous reading, and gives access to them by phrase number. The constructor builds the four
 * groups from one table and a set of fixed measures, then selects phrase 1. Most button clicks
 * leave as signals, and texts are filled in from outside through setLyric() and setLyricList().
 * Copying to the clipboard and updating the speed display are handled here. Phrases count from 1,
 * and 0 means none in selectedPhrase() and markSung().
 */
#include "ui/phrase_panel.h"

#include "ui/widgets.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextDocumentFragment>

#include <iterator>

namespace pomelux {

namespace {

// What one phrase needs to build its widgets: its number, the names passed to makeChild() and the
// radio button's caption. Both buildRows() and buildQuickSelect() walk the table, so a phrase's
// row and its quick-select button cannot get out of step.
struct PhraseRow {
    int k;
    const char* select;
    const char* caption;
    const char* lyric;
    const char* erase;
    const char* quickSelect;
    const char* repeat;  // nullptr: the phrase has no repeat-count bar
};

// k   selection        caption            lyric     erase        quick-select  repeat-count bar
const PhraseRow kPhraseRows[] = {
    {1, "RadioButton23", "ﾌﾚｰｽﾞ　1 ", "Edit4", "Button140", "Button155", "ScrollBar23"},
    {2, "RadioButton24", "ﾌﾚｰｽﾞ　2", "Edit5", "Button141", "Button156", "ScrollBar24"},
    {3, "RadioButton25", "ﾌﾚｰｽﾞ　3", "Edit6", "Button142", "Button157", "ScrollBar25"},
    {4, "RadioButton26", "ﾌﾚｰｽﾞ　4", "Edit7", "Button143", "Button158", "ScrollBar26"},
    {5, "RadioButton27", "ﾌﾚｰｽﾞ　5", "Edit8", "Button144", "Button159", "ScrollBar27"},
    {6, "RadioButton28", "ﾌﾚｰｽﾞ　6", "Edit9", "Button145", "Button160", nullptr},
    {7, "RadioButton29", "ﾌﾚｰｽﾞ　7", "Edit10", "Button146", "Button161", nullptr},
    {8, "RadioButton30", "ﾌﾚｰｽﾞ　8", "Edit11", "Button147", "Button162", nullptr},
    {9, "RadioButton31", "ﾌﾚｰｽﾞ　9", "Edit12", "Button148", "Button163", nullptr},
    {10, "RadioButton32", "ﾌﾚｰｽﾞ　10", "Edit13", "Button149", "Button164", nullptr},
};
// Raising kPhrases means adding table lines too: lyrics() visits each number up to kPhrases, and a
// number without a line would have no widgets built for it.
static_assert(std::size(kPhraseRows) == PhraseBank::kPhrases);

constexpr int kSpeedZero = 5;  // the speed bar's start: the display shows the distance from it

// The phrase rows.
constexpr int kRowsTop = 20;
constexpr int kRowHeight = 18;
constexpr int kSelectX = 6;
constexpr int kSelectWidth = 78;
constexpr int kLyricX = 86;
constexpr int kLyricWidth = 128;
constexpr int kEraseX = 216;
constexpr int kEraseWidth = 34;
constexpr int kRepeatX = 254;
constexpr int kRepeatWidth = 71;

// Phrase 1 is at 20 and phrase 10 at 20 + 9 * 18 = 182. One past the last phrase gives the bottom
// edge of the rows, 200, from which the lower part is measured.
constexpr int rowTop(int k) { return kRowsTop + (k - 1) * kRowHeight; }

// The repeat bars end at 254 + 71 = 325, which leaves a margin of 6 on the right, as on the left.
constexpr int kPanelWidth = 331;
constexpr int kPanelHeight = 330;
constexpr int kButtonHeight = 24;

// Below the rows.
constexpr int kQuickSelectTop = rowTop(PhraseBank::kPhrases + 1) + 4;
constexpr int kQuickSelectX = 112;
// Ten buttons from 112 on end at 112 + 10 * 21 = 322, just inside the panel.
constexpr int kQuickSelectWidth = 21;
// The quick-select row is at 204, so this is 230 and leaves 100 of the panel's height for the list
// and the reading controls.
constexpr int kLowerTop = kQuickSelectTop + 26;
constexpr int kListWidth = 160;
constexpr int kReadingX = kSelectX + kListWidth + 6;

}  // namespace

PhrasePanel::PhrasePanel(QWidget* parent) : RegionFrame(QString(), parent)
{
    setObjectName(QStringLiteral("Panel7"));
    buildRows();
    buildQuickSelect();
    buildLyricList();
    buildContinuousReading();
    // Has to follow buildRows(), which creates the radio buttons. Radio buttons with the same
    // parent exclude one another, so from here on a click can move the choice but not remove it.
    select(1);
}

void PhrasePanel::buildRows()
{
    auto* header = new QLabel(QStringLiteral("ﾘﾋﾟｰﾄ回数"), this);
    header->setGeometry(kRepeatX, 2, kRepeatWidth, 18);
    header->setAlignment(Qt::AlignCenter);

    // Phrases 6 to 10 have no repeat bar, and this button uses the room that leaves in the bars'
    // column: it starts at 110 + 4 = 114 and ends at 166.
    auto* registration = makeChild<QPushButton>(this, "Button122", {kRepeatX, rowTop(6) + 4, kRepeatWidth, 52},
                                                QStringLiteral("ﾌﾚｰｽﾞ登録"));
    setHint(registration, QStringLiteral("指定された歌詞バンクに登録します"));
    connect(registration, &QPushButton::clicked, this, &PhrasePanel::registerRequested);

    for (const PhraseRow& line : kPhraseRows) {
        Row& row = m_rows.at(static_cast<std::size_t>(line.k - 1));
        const int top = rowTop(line.k);
        row.select = makeChild<QRadioButton>(this, line.select, {kSelectX, top, kSelectWidth, kRowHeight},
                                             QString::fromUtf8(line.caption));
        // A caption may end in a space, which a screen reader would read out.
        row.select->setAccessibleName(row.select->text().trimmed());
        row.lyric = makeChild<QLineEdit>(this, line.lyric, {kLyricX, top, kLyricWidth, kRowHeight});
        // Read-only stops typing but still lets the text be selected and copied.
        row.lyric->setReadOnly(true);
        keepSelectionVisible(row.lyric);
        row.lyric->setAccessibleName(QStringLiteral("歌詞%1").arg(line.k));
        auto* erase = makeChild<QPushButton>(this, line.erase, {kEraseX, top, kEraseWidth, kRowHeight},
                                             QStringLiteral("消去"));
        erase->setAccessibleName(QStringLiteral("歌詞%1を消去").arg(line.k));
        // The phrase number is copied into the lambda, so each button reports its own. Passing the
        // panel as context ends the connection when the panel is destroyed.
        connect(erase, &QPushButton::clicked, this, [this, k = line.k] { emit eraseRequested(k); });
        if (line.repeat) {
            row.repeat = makeChild<QScrollBar>(this, line.repeat, {kRepeatX, top + 1, kRepeatWidth, kRowHeight - 2},
                                               Qt::Horizontal);
            // Positions 0 to 3 stand for 1 to 4 readings; repeatCount() adds the one.
            row.repeat->setRange(0, 3);
            // Qt's default page step of 10 would send a click beside the handle straight to the
            // end of so short a range.
            row.repeat->setPageStep(1);
            setHint(row.repeat, QStringLiteral("歌詞%1のリピート回数（1～4）").arg(line.k));
        }
    }
}

void PhrasePanel::buildQuickSelect()
{
    auto* caption = new QLabel(QStringLiteral("ﾌﾚｰｽﾞクイック選択"), this);
    caption->setGeometry(kSelectX, kQuickSelectTop, kQuickSelectX - kSelectX, 22);
    for (const PhraseRow& line : kPhraseRows) {
        const int x = kQuickSelectX + (line.k - 1) * kQuickSelectWidth;
        auto* button = makeChild<QPushButton>(this, line.quickSelect, {x, kQuickSelectTop, kQuickSelectWidth, 22},
                                              QString::number(line.k));
        button->setAccessibleName(QStringLiteral("ﾌﾚｰｽﾞ%1を呼び出す").arg(line.k));
        connect(button, &QPushButton::clicked, this, [this, k = line.k] { emit recallRequested(k); });
    }
}

void PhrasePanel::buildLyricList()
{
    // 330 - 4 - 24 = 302, so the list above the buttons is 302 - 2 - 230 = 70 high.
    const int buttonsTop = kPanelHeight - 4 - kButtonHeight;
    m_lyricList = makeChild<QPlainTextEdit>(this, "Memo1",
                                            {kSelectX, kLowerTop, kListWidth, buttonsTop - 2 - kLowerTop});
    m_lyricList->setReadOnly(true);
    m_lyricList->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_lyricList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_lyricList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_lyricList->setAccessibleName(QStringLiteral("歌詞テキスト"));

    // Each button is 79 wide: the first covers 6 to 85, the second 87 to 166, which leaves a gap
    // of 2 and ends level with the list.
    const int half = kListWidth / 2;
    auto* refresh = makeChild<QPushButton>(this, "Button124", {kSelectX, buttonsTop, half - 1, kButtonHeight},
                                           QStringLiteral("表示更新"));
    setHint(refresh, QStringLiteral("歌詞テキストを更新"));
    auto* copy = makeChild<QPushButton>(this, "Button123", {kSelectX + half + 1, buttonsTop, half - 1, kButtonHeight},
                                        QStringLiteral("全選択コピー"));
    setHint(copy, QStringLiteral("歌詞テキストをクリップボードにコピー"));
    connect(refresh, &QPushButton::clicked, this, &PhrasePanel::refreshRequested);
    connect(copy, &QPushButton::clicked, this, &PhrasePanel::copyLyricList);
}

void PhrasePanel::buildContinuousReading()
{
    // 331 - 6 - 172 = 153, which leaves 65 for the stop button after the 88 taken by the start
    // button and its gap.
    const int width = kPanelWidth - 6 - kReadingX;
    auto* start = makeChild<QPushButton>(this, "Button120", {kReadingX, kLowerTop, 86, kButtonHeight + 2},
                                         QStringLiteral("連続読上げ"));
    setHint(start, QStringLiteral("歌詞1～10を読上げます"));
    auto* stop = makeChild<QPushButton>(this, "Button125", {kReadingX + 88, kLowerTop, width - 88, kButtonHeight + 2},
                                        QStringLiteral("停止"));
    nameAmongEqualCaptions(stop, QStringLiteral("連続読上げ"));
    connect(start, &QPushButton::clicked, this, &PhrasePanel::continuousReadRequested);
    connect(stop, &QPushButton::clicked, this, &PhrasePanel::continuousStopRequested);

    m_limitToFive = makeChild<QCheckBox>(this, "CheckBox6", {kReadingX, kLowerTop + 28, width, 18},
                                         QStringLiteral("ﾌﾚｰｽﾞ1-5に制限"));
    setHint(m_limitToFive, QStringLiteral("読上げを歌詞1～5に制限する"));
    m_repeatAll = makeChild<QCheckBox>(this, "CheckBox2", {kReadingX, kLowerTop + 46, width, 18},
                                       QStringLiteral("リピート"));
    nameAmongEqualCaptions(m_repeatAll, QStringLiteral("連続読上げ"));

    const int speedTop = kPanelHeight - 4 - kButtonHeight;
    auto* caption = new QLabel(QStringLiteral("発声速度"), this);
    caption->setGeometry(kReadingX, speedTop, 52, kButtonHeight);
    // The slider is 153 - 52 - 24 = 77 wide and ends at 301, 2 short of the display that starts at
    // 303.
    m_speed = makeChild<QSlider>(this, "TrackBar26", {kReadingX + 52, speedTop, width - 52 - 24, kButtonHeight},
                                 Qt::Horizontal);
    m_speed->setRange(0, 7);
    m_speed->setPageStep(1);
    m_speed->setTickPosition(QSlider::TicksBelow);
    m_speed->setAccessibleName(caption->text());
    setHint(m_speed, QStringLiteral("初期値　0"));
    caption->setBuddy(m_speed);
    m_speedDisplay = makeChild<QLabel>(this, "Label44", {kPanelWidth - 6 - 22, speedTop, 22, kButtonHeight});
    m_speedDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_speedDisplay->setBuddy(m_speed);  // assistive technology reads the value shown with the bar
    // Must be connected before the value is set below: the change from 0 to 5 is what first fills
    // the display. The other way round it would stay empty until the user moved the bar.
    connect(m_speed, &QSlider::valueChanged, this, &PhrasePanel::showSpeed);
    m_speed->setValue(kSpeedZero);
}

// Positions 0 to 7 are shown as -5 to 2, so the starting position 5 reads as 0.
void PhrasePanel::showSpeed(int position) { m_speedDisplay->setText(QString::number(position - kSpeedZero)); }

int PhrasePanel::selectedPhrase() const
{
    for (const PhraseRow& line : kPhraseRows)
        if (row(line.k).select->isChecked())
            return line.k;
    return 0;
}

// Expects a number from the table, 1 to kPhrases. The 0 that selectedPhrase() may return has no
// row and must not be passed on to here.
void PhrasePanel::select(int k) { row(k).select->setChecked(true); }

QString PhrasePanel::lyric(int k) const { return row(k).lyric->text(); }

void PhrasePanel::setLyric(int k, const QString& text)
{
    QLineEdit* box = row(k).lyric;
    box->setText(text);
    box->setCursorPosition(0);  // a lyric longer than the box shows its beginning
}

std::array<std::string, PhraseBank::kPhrases> PhrasePanel::lyrics() const
{
    std::array<std::string, PhraseBank::kPhrases> texts;
    // Phrase k goes into element k - 1, converted to UTF-8 by toStdString().
    for (int k = 1; k <= PhraseBank::kPhrases; ++k)
        texts.at(static_cast<std::size_t>(k - 1)) = lyric(k).toStdString();
    return texts;
}

// The list's document keeps lines as blocks; the CR LF it was filled with comes back on reading.
QString PhrasePanel::lyricList() const { return m_lyricList->toPlainText().replace(u'\n', QStringLiteral("\r\n")); }

void PhrasePanel::setLyricList(const QString& text)
{
    m_lyricList->clear();
    m_lyricList->setPlainText(text);
}

void PhrasePanel::copyLyricList()
{
    // Selecting comes first because selectedLyricText() reads whatever the list's cursor has
    // selected. The selection stays afterwards, so the user sees what was copied.
    m_lyricList->selectAll();
    m_lyricList->setFocus();
    QGuiApplication::clipboard()->setText(selectedLyricText());
}

QString PhrasePanel::selectedLyricText() const
{
    // Goes through a document fragment because the cursor's selectedText() would separate lines
    // with U+2029 instead of a newline, and the replacement by CR LF would then find nothing.
    return m_lyricList->textCursor().selection().toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

int PhrasePanel::repeatCount(int k) const
{
    // A bar at position 2 gives 3 readings; a phrase without a bar is read once.
    const QScrollBar* bar = row(k).repeat;
    return bar ? bar->value() + 1 : 1;
}

bool PhrasePanel::limitToFive() const { return m_limitToFive->isChecked(); }

bool PhrasePanel::repeatAll() const { return m_repeatAll->isChecked(); }

int PhrasePanel::speedPosition() const { return m_speed->value(); }

void PhrasePanel::markSung(int k, int start, int length)
{
    // Only a change of phrase resets the earlier row. Further syllables of the same phrase just
    // move the marked characters, and k = 0 counts as a change that clears the last mark.
    if (m_sungPhrase != 0 && m_sungPhrase != k) {
        const Row& before = row(m_sungPhrase);
        // A default-constructed palette and font set nothing of their own, so the button goes back
        // to inheriting both.
        before.select->setPalette(QPalette());
        before.select->setFont(QFont());
        before.lyric->setCursorPosition(0);  // the box shows its lyric's beginning again
    }
    // Stored before the early return, so that after a clear no row counts as marked and a second
    // clear does nothing.
    m_sungPhrase = k;
    if (k == 0)
        return;
    const Row& sung = row(k);
    // The caption in the mark colour: a filled background is not drawn under every style.
    QPalette palette = sung.select->palette();
    palette.setColor(QPalette::WindowText, QColor(0xD0, 0x20, 0x20));
    sung.select->setPalette(palette);
    QFont bold = sung.select->font();
    bold.setBold(true);
    sung.select->setFont(bold);
    markCharacters(sung.lyric, start, length);
}

}  // namespace pomelux
