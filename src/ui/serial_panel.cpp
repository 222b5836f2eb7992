/*
 * Lays out the serial controls at fixed pixel positions and reports their present state. The
 * constructor runs three build steps, which store the widgets in members that the getters later
 * read without a null check. The panel does no serial work itself: button clicks leave it as
 * signals, and the monitor text and the lamp change through setters. The three scroll bars come
 * from buildBar(), which takes their names, ranges and start values from one table.
 */
#include "ui/serial_panel.h"

#include "ui/lamp.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <iterator>

namespace pomelux {

namespace {

// Describes one scroll bar for buildBar(). The start value must lie between minimum and maximum,
// or the bar would clamp it.
struct BarRow {
    const char* bar;
    int minimum;
    int maximum;
    int start;
    const char* valueLabel;  // shows the bar's position
    const char* hint;
};

// Positions in kBars, so the order here must follow the rows there: kPollPause is 0 and picks
// ScrollBar31.
enum BarIndex { kPollPause, kRingPasses, kCutPause };

// bar            min  max  start  value label  hint
const BarRow kBars[] = {
    {"ScrollBar31", 0, 50, 10, "Label50", "受信が不安定な場合(初期値10）"},
    {"ScrollBar32", 10, 300, 100, "Label54", "残響時間"},
    {"ScrollBar30", 50, 500, 100, "Label51", "残響無し　（バッファが溜まりやすいので、値は少な目に）"},
};
// Catches a row added or removed, but not two rows that changed places.
static_assert(std::size(kBars) == 3);

const QColor kLampRed(0xFF, 0x20, 0x20);
// Room for the two hex digits of one byte. It limits the length only, so a getter can also return
// an empty text, one character or letters that are not hex.
constexpr int kByteTextLength = 2;
constexpr int kMonitorLength = 3;

// The region is 331 × 177: three rows of output settings, a row of receive buttons, the poll
// pause, and GroupBox4 with the two ways a struck note ends.
constexpr int kLeft = 6;
// Rows A to C lie 22 apart and controls are 20 high, which leaves a gap of 2 pixels between them.
constexpr int kRowA = 19;
constexpr int kRowB = 41;
constexpr int kRowC = 63;
constexpr int kRowD = 88;
constexpr int kRowE = 114;
constexpr int kRowHeight = 20;
// Starts just below row E, whose 18-pixel label ends at 114 + 18 = 132.
constexpr QRect kReverbGroup{4, 133, 323, 42};
// A bar covers 92 to 280 and its value label 284 to 318, so both fit into the width of 331.
constexpr int kBarX = 92;
constexpr int kBarWidth = 188;
constexpr int kValueX = 284;
constexpr int kValueWidth = 34;

}  // namespace

SerialPanel::SerialPanel(QWidget* parent) : RegionFrame(QStringLiteral("シリアル通信（電子工作用）"), parent)
{
    setObjectName(QStringLiteral("GroupBox3"));
    // Qt's default tab order follows the order in which widgets are created, so these calls also
    // decide how the Tab key moves through the panel.
    buildOutput();
    buildReceive();
    buildReverb();
}

void SerialPanel::buildOutput()
{
    m_output = makeChild<QCheckBox>(this, "CheckBox7", {kLeft, kRowA, 132, kRowHeight},
                                    QStringLiteral("シリアルポート出力"));
    setHint(m_output, QStringLiteral("使用前は、ポート設定を行ってください"));
    auto* setup = makeChild<QPushButton>(this, "Button165", {140, kRowA - 1, 52, kRowHeight + 2}, QStringLiteral("setup"));
    setHint(setup, QStringLiteral("通信ポート設定"));
    connect(setup, &QPushButton::clicked, this, &SerialPanel::setupRequested);

    auto* lampCaption = makeChild<QLabel>(this, "Label47", {200, kRowA, 86, kRowHeight}, QStringLiteral("通信モニター"));
    lampCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lamp = new Lamp(kLampRed, this);
    m_lamp->setObjectName(QStringLiteral("ComLed1"));
    m_lamp->setGeometry(290, kRowA + 2, 16, 16);
    // The lamp borrows the caption's text as its name for assistive technology.
    m_lamp->setAccessibleName(lampCaption->text());

    m_type1 = makeChild<QRadioButton>(this, "RadioButton9", {kLeft, kRowB, 62, kRowHeight}, QStringLiteral("TYPE1"));
    setHint(m_type1, QStringLiteral("C1→0　　Ｃ6→60"));
    m_type1->setChecked(true);
    makeChild<QLabel>(this, "Label52", {70, kRowB, 156, kRowHeight}, QStringLiteral("音階出力（0～60）------"));
    m_type1LineFeed = makeChild<QCheckBox>(this, "CheckBox9", {228, kRowB, 60, kRowHeight}, QStringLiteral("+LF"));
    setHint(m_type1LineFeed, QStringLiteral("改行コード"));
    nameAmongEqualCaptions(m_type1LineFeed, QStringLiteral("TYPE1"));

    m_type2 = makeChild<QRadioButton>(this, "RadioButton10", {kLeft, kRowC, 62, kRowHeight}, QStringLiteral("TYPE2"));
    setHint(m_type2, QStringLiteral("2値出力"));
    // The table is local because each row holds the address of a member, through which the loop
    // stores the field it creates.
    const struct {
        const char* edit;
        const char* caption;
        const char* captionHint;
        const char* start;
        int x;
        QLineEdit** field;
    } byteFields[] = {
        // edit     caption   caption hint    start  x    field
        {"Edit25", "発声中", "ノートオン", "48", 70, &m_noteOnByte},
        {"Edit26", "消音中", "ノートオフ", "4C", 148, &m_noteOffByte},
    };
    // Each pair takes 40 pixels for the caption and 32 for the field: the first covers 70 to 142,
    // the second 148 to 220, which leaves the check box at 228 free.
    for (const auto& line : byteFields) {
        auto* caption = new QLabel(QString::fromUtf8(line.caption), this);
        caption->setGeometry(line.x, kRowC, 40, kRowHeight);
        caption->setToolTip(QString::fromUtf8(line.captionHint));
        QLineEdit* field = makeChild<QLineEdit>(this, line.edit, {line.x + 40, kRowC - 1, 32, kRowHeight + 2},
                                                QString::fromUtf8(line.start));
        field->setMaxLength(kByteTextLength);
        field->setAccessibleName(caption->text());
        setHint(field, QStringLiteral("ASCII(00-FF)"));
        caption->setBuddy(field);
        *line.field = field;
    }
    m_type2LineFeed = makeChild<QCheckBox>(this, "CheckBox8", {228, kRowC, 60, kRowHeight}, QStringLiteral("+LF"));
    setHint(m_type2LineFeed, QStringLiteral("改行コード"));
    nameAmongEqualCaptions(m_type2LineFeed, QStringLiteral("TYPE2"));
    m_type2LineFeed->setChecked(true);
}

void SerialPanel::buildReceive()
{
    auto* receive = makeChild<QPushButton>(this, "Button166", {kLeft, kRowD - 1, 56, kRowHeight + 4}, QStringLiteral("受信"));
    setHint(receive, QStringLiteral("ドラム用　受信可能数値　0～F"));
    auto* stop = makeChild<QPushButton>(this, "Button167", {64, kRowD - 1, 56, kRowHeight + 4}, QStringLiteral("停止"));
    nameAmongEqualCaptions(stop, QStringLiteral("シリアル受信"));
    connect(receive, &QPushButton::clicked, this, &SerialPanel::receiveRequested);
    connect(stop, &QPushButton::clicked, this, &SerialPanel::receiveStopRequested);

    m_monitor = makeChild<QLineEdit>(this, "Edit28", {124, kRowD, 36, kRowHeight + 2});
    // The user cannot type here; the text changes through showReceived(), so an input method has
    // no use either.
    m_monitor->setReadOnly(true);
    m_monitor->setMaxLength(kMonitorLength);
    m_monitor->setAttribute(Qt::WA_InputMethodEnabled, false);
    setHint(m_monitor, QStringLiteral("モニタリング"));

    m_singAfterRecall = makeChild<QCheckBox>(this, "CheckBox10", {166, kRowD + 1, 160, kRowHeight},
                                             QStringLiteral("ﾌﾚｰｽﾞ読込時の発声"));
    setHint(m_singAfterRecall, QStringLiteral("A～E 受信時"));
    m_singAfterRecall->setChecked(true);

    auto* caption = makeChild<QLabel>(this, "Label48", {kLeft, kRowE, 80, kRowHeight - 2}, QStringLiteral("受信調整用"));
    m_pollPause = buildBar(kPollPause, this, {kBarX, kRowE + 1, kBarWidth, 16}, {kValueX, kRowE, kValueWidth, 18},
                           caption->text());
    caption->setBuddy(m_pollPause);
}

void SerialPanel::buildReverb()
{
    // The radio buttons below need this group as their parent. Qt makes radio buttons with the
    // same parent exclude one another, so as children of the panel they would form one set with
    // TYPE1 and TYPE2, and choosing a note ending would clear the chosen format.
    auto* group = makeChild<QGroupBox>(this, "GroupBox4", kReverbGroup);
    m_ringing = makeChild<QRadioButton>(group, "RadioButton12", {kLeft, 3, 84, 18}, QStringLiteral("残響"));
    m_cut = makeChild<QRadioButton>(group, "RadioButton11", {kLeft, 21, 84, 18}, QStringLiteral("残響無し"));
    m_ringing->setChecked(true);
    // Positions inside the group count from its own left edge at 4, so the 4 is taken off again: 4
    // + 88 = 92 puts these bars exactly under the one in row E.
    m_ringPasses = buildBar(kRingPasses, group, {kBarX - 4, 4, kBarWidth, 14}, {kValueX - 4, 3, kValueWidth, 18});
    m_cutPause = buildBar(kCutPause, group, {kBarX - 4, 22, kBarWidth, 14}, {kValueX - 4, 21, kValueWidth, 18});
}

// The bar's change handler only shows its position in its value label (ScrollBar30Change,
// ScrollBar31Change, ScrollBar32Change). A bar with a caption label is named by it, the others
// by their hint.
QScrollBar* SerialPanel::buildBar(int row, QWidget* parent, QRect place, QRect valuePlace, const QString& caption)
{
    const BarRow& line = kBars[row];
    auto* bar = makeChild<QScrollBar>(parent, line.bar, place, Qt::Horizontal);
    // The range must come before the start value. A new bar runs from 0 to 99, so a start of 100
    // set first would be cut to 99.
    bar->setRange(line.minimum, line.maximum);
    bar->setAccessibleName(caption);
    setHint(bar, QString::fromUtf8(line.hint));
    auto* value = makeChild<QLabel>(parent, line.valueLabel, valuePlace);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setBuddy(bar);  // assistive technology reads the value shown with the bar
    connect(bar, &QScrollBar::valueChanged, value, [value](int position) { value->setText(QString::number(position)); });
    bar->setValue(line.start);
    // valueChanged is not emitted when the start equals the value the bar already has, for example
    // a start of 10 on a bar whose minimum of 10 has just moved it there. Filling the label
    // directly covers that case.
    value->setText(QString::number(bar->value()));
    return bar;
}

bool SerialPanel::outputTicked() const { return m_output->isChecked(); }

// The two buttons exclude each other, so testing one is enough; TYPE1 is also the answer if
// neither were checked.
SerialFormat SerialPanel::format() const { return m_type2->isChecked() ? SerialFormat::Type2 : SerialFormat::Type1; }

bool SerialPanel::type1LineFeed() const { return m_type1LineFeed->isChecked(); }

bool SerialPanel::type2LineFeed() const { return m_type2LineFeed->isChecked(); }

// The raw text as typed; turning it into a byte and rejecting bad input is left to the caller.
QString SerialPanel::noteOnByteText() const { return m_noteOnByte->text(); }

QString SerialPanel::noteOffByteText() const { return m_noteOffByte->text(); }

int SerialPanel::pollPause() const { return m_pollPause->value(); }

bool SerialPanel::singAfterRecall() const { return m_singAfterRecall->isChecked(); }

bool SerialPanel::ringing() const { return m_ringing->isChecked(); }

int SerialPanel::ringPasses() const { return m_ringPasses->value(); }

int SerialPanel::cutPause() const { return m_cutPause->value(); }

QString SerialPanel::received() const { return m_monitor->text(); }

// The field's maximum length applies here too: "1234" is kept, and returned by received(), as
// "123".
void SerialPanel::showReceived(const QString& text) { m_monitor->setText(text); }

bool SerialPanel::lampLit() const { return m_lamp->isLit(); }

void SerialPanel::setLampLit(bool lit) { m_lamp->setLit(lit); }

}  // namespace pomelux
