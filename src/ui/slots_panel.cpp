/*
 * Builds the ten slot columns and the bulk controls beside them, and keeps the slots' values in
 * the positions of their bars. A bar moved by the user, by a setter or by a bulk control takes one
 * path: valueChanged runs the column's handler, which refreshes the label or field if there is one
 * and emits slotSelected or caretAfterSlot, and then valuesChanged goes out. Bulk controls loop
 * over the slot setters, so that path keeps the columns' displays right. Typed lengths take effect
 * when the apply button reads the fields.
 */
#include "ui/slots_panel.h"

#include "score/note_names.h"
#include "score/slot_edits.h"
#include "ui/dialogs.h"
#include "ui/key_map_dialog.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <functional>
#include <iterator>

namespace pomelux {

namespace {

const QString kTypedLengthMessage = QStringLiteral("0～384の整数を入力してください");

// The names under which buildColumns creates one slot's widgets. The slot counts from 1 and gives
// both the column on screen and, less one, the index in m_columns.
struct SlotRow {
    int slot;
    const char* pitchBar;
    const char* pitchLabel;
    const char* lengthBar;
    const char* lengthField;
    const char* gapBar;  // the silence after the slot
};

// Slot numbers must run from 1 to 10 without a repeat, since buildColumns indexes by them. The gap
// bars jump from TrackBar20 to TrackBar24; TrackBar21 and TrackBar23 are bulk bars.
const SlotRow kSlotRows[] = {
    // slot  pitch bar       pitch label  length bar     length field  gap bar
    {1, "ScrollBar1", "Label6", "TrackBar2", "Edit14", "TrackBar12"},
    {2, "ScrollBar2", "Label7", "TrackBar3", "Edit15", "TrackBar13"},
    {3, "ScrollBar3", "Label8", "TrackBar4", "Edit16", "TrackBar14"},
    {4, "ScrollBar4", "Label9", "TrackBar5", "Edit17", "TrackBar15"},
    {5, "ScrollBar5", "Label10", "TrackBar6", "Edit18", "TrackBar16"},
    {6, "ScrollBar6", "Label11", "TrackBar7", "Edit19", "TrackBar17"},
    {7, "ScrollBar7", "Label12", "TrackBar8", "Edit20", "TrackBar18"},
    {8, "ScrollBar8", "Label13", "TrackBar9", "Edit21", "TrackBar19"},
    {9, "ScrollBar9", "Label14", "TrackBar10", "Edit22", "TrackBar20"},
    {10, "ScrollBar10", "Label15", "TrackBar11", "Edit23", "TrackBar24"},
};
// A missing row would leave a Column of null pointers, which the getters and setters would
// dereference.
static_assert(std::size(kSlotRows) == Score::kSlots);

// These two set the bars and also the first texts of labels and fields, so both agree before any
// signal has fired.
constexpr int kInitialPitch = 24;
constexpr int kInitialLength = 96;

// Column 0 holds the bulk bars, columns 1..10 the slots; each gap bar stands across the
// border between its slot and the next. The steps and the phrase pause sit at the right.
constexpr int kColumnWidth = 40;
constexpr int kFirstColumn = 8;
constexpr int kBarMargin = 2;
constexpr int kLabelTop = 20;
constexpr int kPitchTop = 36;
constexpr int kPitchHeight = 96;
// Each top builds on the one above: length caption at 36 + 96 + 2 = 134, length bars at 148,
// fields at 168, gap caption at 190, gap bars at 204. A change of kPitchHeight shifts them
// together.
constexpr int kLengthCaptionTop = kPitchTop + kPitchHeight + 2;
constexpr int kLengthTop = kLengthCaptionTop + 14;
constexpr int kFieldTop = kLengthTop + 20;
constexpr int kGapCaptionTop = kFieldTop + 22;
constexpr int kGapTop = kGapCaptionTop + 14;
constexpr int kRowHeight = 18;
// Eleven columns, the half column by which the last gap bar sticks out, and 4 to spare: 8 + 440 +
// 20 + 4 = 472. Slot 10's gap bar spans 430 to 466 and so stays clear of it.
constexpr int kRightArea = kFirstColumn + (Score::kSlots + 1) * kColumnWidth + kColumnWidth / 2 + 4;
constexpr int kRightEdge = 556;  // the region is 564 wide
constexpr int kRightWidth = kRightEdge - kRightArea;

int columnLeft(int column) { return kFirstColumn + column * kColumnWidth; }

// Slot 1's column starts at 8 + 40 = 48, so its cell starts at 50 and is 36 wide, leaving 2 free
// on either side.
QRect cell(int column, int top, int height) { return {columnLeft(column) + kBarMargin, top, kColumnWidth - 2 * kBarMargin, height}; }

QRect gapCell(int slot)
{
    // Half a column further right than the slot's cell: for slot 1 it starts at 70 and is 36 wide,
    // centred on 88, the border to slot 2.
    return {columnLeft(slot) + kColumnWidth / 2 + kBarMargin, kGapTop, kColumnWidth - 2 * kBarMargin, kRowHeight};
}

QString decimal(int value) { return QString::number(value); }

void useSmallFont(QWidget* widget)
{
    QFont small = widget->font();
    small.setPointSize(8);
    widget->setFont(small);
}

QLabel* caption(QWidget* parent, QRect place, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    useSmallFont(label);
    return label;
}

QSlider* horizontalBar(QWidget* parent, const char* name, QRect place, int max, int value)
{
    auto* bar = makeChild<QSlider>(parent, name, place, Qt::Horizontal);
    // The range comes before the value: a new slider runs from 0 to 99, and a larger value set
    // first would be cut to 99.
    bar->setRange(0, max);
    bar->setValue(value);
    return bar;
}

QScrollBar* pitchBar(QWidget* parent, const char* name, QRect place)
{
    // A vertical scroll bar has its minimum at the top: up is higher.
    auto* bar = makeChild<QScrollBar>(parent, name, place, Qt::Vertical);
    bar->setRange(0, SlotControls::kMaxPitchStep);
    // A click in the trough moves by one step, the same as an arrow.
    bar->setPageStep(1);
    bar->setValue(kInitialPitch);
    return bar;
}

/// The pitch label: clicking it selects its slot.
class PitchLabel : public QLabel {
public:
    PitchLabel(std::function<void()> onClick, QWidget* parent) : QLabel(parent), m_onClick(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Releasing outside the label cancels the click, as with a button, and other mouse buttons
        // select nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

}  // namespace

SlotsPanel::SlotsPanel(Dialogs& dialogs, QWidget* parent)
    : RegionFrame(QStringLiteral("音階調整(C1～C6)"), parent), m_dialogs(dialogs)
{
    buildColumns();
    buildBulkControls();
}

// Fills m_columns and wires each slot. Starting values are set before the connections are made, so
// building emits none of the panel's signals.
void SlotsPanel::buildColumns()
{
    QPalette yellow = palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    yellow.setColor(QPalette::WindowText, Qt::black);

    for (const SlotRow& row : kSlotRows) {
        const int k = row.slot;
        // Slot k lives at index k - 1; column() makes the same shift when reading.
        Column& c = m_columns.at(static_cast<std::size_t>(k - 1));
        const QString which = QStringLiteral("%1文字目").arg(k);

        // The slot number is captured by value because the callback outlives this pass of the
        // loop.
        c.label = new PitchLabel([this, k] { selectSlot(k); }, this);
        c.label->setObjectName(QString::fromLatin1(row.pitchLabel));
        c.label->setGeometry(cell(k, kLabelTop, 14));
        // The name comes straight from the note table: selectAndNamePitch reads m_solfege, which
        // is still null until buildBulkControls runs.
        c.label->setText(QString::fromStdString(NoteNameTable()[kInitialPitch]));
        c.label->setAlignment(Qt::AlignCenter);
        c.label->setToolTip(QStringLiteral("%1の音階（%2）").arg(which, noteNamingRule()));
        // Without this the label would not paint its Window colour, and neither the yellow nor
        // markSung's red would show.
        c.label->setAutoFillBackground(true);
        c.label->setPalette(yellow);
        // markSung derives the sung colours from this palette and restores it afterwards. Every
        // pass stores the same one.
        m_labelPalette = yellow;
        useSmallFont(c.label);

        const int barWidth = 18;
        // Centred in its column: (40 - 18) / 2 = 11, so slot 1's bar starts at 48 + 11 = 59.
        c.pitch = pitchBar(this, row.pitchBar,
                           {columnLeft(k) + (kColumnWidth - barWidth) / 2, kPitchTop, barWidth, kPitchHeight});
        c.pitch->setAccessibleName(which + QStringLiteral("の音階"));

        // The label shows the bar's note: assistive technology reads it with the bar.
        c.label->setBuddy(c.pitch);

        c.length = horizontalBar(this, row.lengthBar, cell(k, kLengthTop, kRowHeight), kMaxLength, kInitialLength);
        c.length->setPageStep(24);
        c.length->setAccessibleName(which + QStringLiteral("の発声時間"));

        c.field = makeChild<QLineEdit>(this, row.lengthField, cell(k, kFieldTop, 20), decimal(kInitialLength));
        // Three characters hold the largest length the error message allows, 384.
        c.field->setMaxLength(3);
        c.field->setAlignment(Qt::AlignRight);
        // The hint concerns on-screen keyboards and filters nothing, so letters can still be
        // typed; applyTypedLengths leaves the checking to parseTypedLengths.
        c.field->setInputMethodHints(Qt::ImhDigitsOnly);
        c.field->setAttribute(Qt::WA_InputMethodEnabled, false);
        c.field->setAccessibleName(which + QStringLiteral("の発声時間（数値）"));
        useSmallFont(c.field);

        c.gap = horizontalBar(this, row.gapBar, gapCell(k), kMaxGap, 0);
        c.gap->setAccessibleName(which + QStringLiteral("の後の無音時間"));

        // Qt runs connections in the order they were made. These handlers come before
        // valuesChanged below, so its listeners find the label and the length field already up to
        // date.
        connect(c.pitch, &QScrollBar::valueChanged, this, [this, k] { selectAndNamePitch(k); });
        connect(c.length, &QSlider::valueChanged, this, [this, k] { selectAndShowLength(k); });
        connect(c.gap, &QSlider::valueChanged, this, [this, k] { placeCaretAfter(k); });
        // The casts give the list one element type; a scroll bar and sliders side by side would
        // not let the compiler deduce it.
        for (QAbstractSlider* bar : {static_cast<QAbstractSlider*>(c.pitch), static_cast<QAbstractSlider*>(c.length),
                                     static_cast<QAbstractSlider*>(c.gap)})
            connect(bar, &QAbstractSlider::valueChanged, this, &SlotsPanel::valuesChanged);
    }
    caption(this, {columnLeft(1), kLengthCaptionTop, 200, 14}, QStringLiteral("発声時間調整"));
    caption(this, {columnLeft(1), kGapCaptionTop, 200, 14}, QStringLiteral("文字間無音調整"));
}

// Creates column 0 and the right-hand area. Their bars have starting positions but do not follow
// the slots: moving a single slot leaves the bulk bar and its number where they were.
void SlotsPanel::buildBulkControls()
{
    caption(this, cell(0, kLabelTop, 14), QStringLiteral("一括"))->setAlignment(Qt::AlignCenter);

    // The 11 is the same centring offset as in the slot columns, (40 - 18) / 2.
    m_bulkPitch = pitchBar(this, "ScrollBar11", {columnLeft(0) + 11, kPitchTop, 18, kPitchHeight});
    setHint(m_bulkPitch, QStringLiteral("音階の一括調整"));

    m_bulkLengthValue = makeChild<QLabel>(this, "Label31", cell(0, kLengthCaptionTop, 14), decimal(kInitialLength));
    m_bulkLength = horizontalBar(this, "TrackBar21", cell(0, kLengthTop, kRowHeight), kMaxLength, kInitialLength);
    // A finer page step than the 24 of the slots' own length bars.
    m_bulkLength->setPageStep(6);
    setHint(m_bulkLength, QStringLiteral("発声時間の一括調整"));

    // Half of the 36 usable units is 18, so the two arrow buttons start at 10 and 28 and touch.
    const int half = (kColumnWidth - 2 * kBarMargin) / 2;
    auto* shorter = makeChild<QPushButton>(this, "Button150", {columnLeft(0) + kBarMargin, kFieldTop, half, 20},
                                           QStringLiteral("←"));
    auto* longer = makeChild<QPushButton>(this, "Button151", {columnLeft(0) + kBarMargin + half, kFieldTop, half, 20},
                                          QStringLiteral("→"));
    // The arrow stays in the name: it is what a user of voice control sees and says.
    shorter->setAccessibleName(QStringLiteral("← 発声時間を短く"));
    longer->setAccessibleName(QStringLiteral("→ 発声時間を長く"));

    m_bulkGapValue = makeChild<QLabel>(this, "Label30", cell(0, kGapCaptionTop, 14), decimal(0));
    m_bulkGap = horizontalBar(this, "TrackBar23", cell(0, kGapTop, kRowHeight), kMaxGap, 0);
    m_bulkGap->setPageStep(1);
    setHint(m_bulkGap, QStringLiteral("文字間の無音時間一括調整"));
    m_bulkLengthValue->setBuddy(m_bulkLength);
    m_bulkGapValue->setBuddy(m_bulkGap);
    for (QLabel* value : {m_bulkLengthValue, m_bulkGapValue}) {
        value->setAlignment(Qt::AlignCenter);
        useSmallFont(value);
    }

    auto* up = makeChild<QPushButton>(this, "UP", {kRightArea, kPitchTop, kRightWidth, 26}, QStringLiteral("Key　↑"));
    auto* down = makeChild<QPushButton>(this, "DOWN", {kRightArea, kPitchTop + 30, kRightWidth, 26},
                                        QStringLiteral("Key　↓"));
    m_solfege = makeChild<QCheckBox>(this, "CheckBox1", {kRightArea, kPitchTop + 62, kRightWidth, 22},
                                     QStringLiteral("ドレミ表示"));

    auto* apply = makeChild<QPushButton>(this, "Button127", {kRightArea, kLengthTop + 4, kRightWidth, 30},
                                         QStringLiteral("入力数値適用"));
    setHint(apply, QStringLiteral("キーボード入力された数値を適用します"));

    auto* phraseCaption = caption(this, {kRightArea, kGapCaptionTop, kRightWidth, 14}, QStringLiteral("ﾌﾚｰｽﾞ間無音調整"));
    // The right area is 84 wide: the bar takes 56, and after a space of 2 the value label takes
    // the remaining 26.
    m_phraseGap = horizontalBar(this, "TrackBar25", {kRightArea, kGapTop, kRightWidth - 28, kRowHeight}, kMaxPhraseGap, 0);
    m_phraseGap->setAccessibleName(phraseCaption->text());
    phraseCaption->setBuddy(m_phraseGap);
    m_phraseGapValue = makeChild<QLabel>(this, "Label32", {kRightArea + kRightWidth - 26, kGapTop, 26, kRowHeight},
                                         decimal(0));
    m_phraseGapValue->setAlignment(Qt::AlignCenter);
    m_phraseGapValue->setBuddy(m_phraseGap);
    useSmallFont(m_phraseGapValue);

    // The bulk bars are wired to the setters alone, not to valuesChanged; that signal comes from
    // the slot bars they move.
    connect(m_bulkPitch, &QScrollBar::valueChanged, this, &SlotsPanel::setAllPitches);
    connect(m_bulkLength, &QSlider::valueChanged, this, &SlotsPanel::setAllLengths);
    connect(m_bulkGap, &QSlider::valueChanged, this, &SlotsPanel::setAllGaps);
    // Connected ahead of valuesChanged, so the number beside the bar is current when listeners
    // hear of the change.
    connect(m_phraseGap, &QSlider::valueChanged, this, &SlotsPanel::showPhraseGap);
    connect(m_phraseGap, &QSlider::valueChanged, this, &SlotsPanel::valuesChanged);
    // Ticking the box reports a change although the pitch labels keep their old names until their
    // bars move.
    connect(m_solfege, &QCheckBox::toggled, this, &SlotsPanel::valuesChanged);
    connect(up, &QPushButton::clicked, this, &SlotsPanel::raiseAllPitches);
    connect(down, &QPushButton::clicked, this, &SlotsPanel::lowerAllPitches);
    connect(shorter, &QPushButton::clicked, this, &SlotsPanel::shortenAllLengths);
    connect(longer, &QPushButton::clicked, this, &SlotsPanel::lengthenAllLengths);
    connect(apply, &QPushButton::clicked, this, &SlotsPanel::applyTypedLengths);
}

// Slots count from 1 to 10; any other number makes at() in column() throw std::out_of_range.
int SlotsPanel::pitch(int slot) const { return column(slot).pitch->value(); }
int SlotsPanel::length(int slot) const { return column(slot).length->value(); }
int SlotsPanel::gap(int slot) const { return column(slot).gap->value(); }
int SlotsPanel::phraseGap() const { return m_phraseGap->value(); }

// Setting a bar clamps the position to its range and emits valueChanged only if the value differs.
// A real change therefore has the same effects as a drag, including the selection signal; a
// repeated value has none.
void SlotsPanel::setPitch(int slot, int position) { column(slot).pitch->setValue(position); }
void SlotsPanel::setLength(int slot, int position) { column(slot).length->setValue(position); }
void SlotsPanel::setGap(int slot, int position) { column(slot).gap->setValue(position); }
void SlotsPanel::setPhraseGap(int position) { m_phraseGap->setValue(position); }

bool SlotsPanel::solfegeTicked() const { return m_solfege->isChecked(); }

// Moves the red mark from one label to another, restoring the old label first so that no more than
// one is marked.
void SlotsPanel::markSung(int slot)
{
    if (slot == m_sungSlot)
        return;
    // Slot 0 means none and has no column, so it must not reach column(), which would throw.
    if (m_sungSlot != 0)
        column(m_sungSlot).label->setPalette(m_labelPalette);
    m_sungSlot = slot;
    if (slot != 0) {
        QPalette sung = m_labelPalette;
        sung.setColor(QPalette::Window, QColor(0xD0, 0x20, 0x20));
        sung.setColor(QPalette::WindowText, Qt::white);
        column(slot).label->setPalette(sung);
    }
}

// Runs when a pitch bar changes. The slot is selected first, then its label is renamed from the
// bar's new position.
void SlotsPanel::selectAndNamePitch(int slot)
{
    emit slotSelected(slot);
    // The label takes the naming in force now; ticking the box alone renames nothing.
    const NoteNames& names = m_solfege->isChecked() ? SolfegeNameTable() : NoteNameTable();
    // The position is the index into the name table, so the table needs an entry for each step of
    // the bar; at() throws if one is lacking.
    column(slot).label->setText(QString::fromStdString(names.at(static_cast<std::size_t>(pitch(slot)))));
}

// Overwrites whatever was typed in the field but not yet applied. The field has no connection back
// to the bar, so this cannot loop.
void SlotsPanel::selectAndShowLength(int slot)
{
    emit slotSelected(slot);
    column(slot).field->setText(decimal(length(slot)));
}

// A gap lies behind a syllable, so its bar asks for the caret there instead of selecting the slot.
void SlotsPanel::placeCaretAfter(int slot) { emit caretAfterSlot(slot); }

void SlotsPanel::selectSlot(int slot) { emit slotSelected(slot); }

// Slots already at the bulk position stay silent. The others each emit their signals in ascending
// order, so the last one selected is the highest slot that changed.
void SlotsPanel::setAllPitches()
{
    for (int k = 1; k <= Score::kSlots; ++k)
        setPitch(k, m_bulkPitch->value());
}

// Gives the ten slots one length, which also rewrites their fields through selectAndShowLength;
// the bulk number follows at the end.
void SlotsPanel::setAllLengths()
{
    for (int k = 1; k <= Score::kSlots; ++k)
        setLength(k, m_bulkLength->value());
    m_bulkLengthValue->setText(decimal(m_bulkLength->value()));
}

// Replaces individual gaps with one value. Each gap that changes also asks for the caret, so it
// ends behind the last changed slot.
void SlotsPanel::setAllGaps()
{
    for (int k = 1; k <= Score::kSlots; ++k)
        setGap(k, m_bulkGap->value());
    m_bulkGapValue->setText(decimal(m_bulkGap->value()));
}

void SlotsPanel::showPhraseGap() { m_phraseGapValue->setText(decimal(m_phraseGap->value())); }

// Steps each slot from its own pitch, unlike the bulk bar, which levels them. The bulk bar itself
// does not move.
void SlotsPanel::raiseAllPitches()
{
    for (int k = 1; k <= Score::kSlots; ++k)
        setPitch(k, semitoneUp(pitch(k)));
}

void SlotsPanel::lowerAllPitches()
{
    for (int k = 1; k <= Score::kSlots; ++k)
        setPitch(k, semitoneDown(pitch(k)));
}

// Each length is stepped from its own value, so differing lengths are not levelled; fields follow
// through the bars' signals.
void SlotsPanel::shortenAllLengths()
{
    for (int k = 1; k <= Score::kSlots; ++k)
        setLength(k, lengthShorter(length(k)));
}

void SlotsPanel::lengthenAllLengths()
{
    for (int k = 1; k <= Score::kSlots; ++k)
        setLength(k, lengthLonger(length(k)));
}

// Takes the typed lengths over as a whole: if parsing fails, a message appears and neither bars
// nor fields change, leaving the text there to correct.
void SlotsPanel::applyTypedLengths()
{
    std::array<std::string, Score::kSlots> texts;
    // The texts are gathered before any bar moves, because setLength rewrites the field of a slot
    // whose length changes.
    for (int k = 1; k <= Score::kSlots; ++k)
        texts.at(static_cast<std::size_t>(k - 1)) = column(k).field->text().toStdString();
    const std::optional<TypedLengths> typed = parseTypedLengths(texts);
    if (!typed) {
        m_dialogs.message(this, kTypedLengthMessage);
        return;
    }
    // An entry without a value leaves its bar alone. The second loop is needed because an
    // unchanged bar emits nothing: with the bar at 96, a typed "096" would otherwise stay as it
    // is.
    for (int k = 1; k <= Score::kSlots; ++k)
        if (const std::optional<int> value = typed->at(static_cast<std::size_t>(k - 1)))
            setLength(k, *value);
    // Skipped or reformatted entries show their bar's value again.
    for (int k = 1; k <= Score::kSlots; ++k)
        column(k).field->setText(decimal(length(k)));
}

}  // namespace pomelux
