/*
 * Builds the sound controls from tables and turns their use into signals; what is sent as a result
 * is decided by whoever listens. The constructor creates the frames first, since the later steps
 * place widgets in them. Each bar is stored in m_bars under its SoundBar value, which position and
 * setPosition use to find it. A moved bar emits barChanged but does not touch the number beside
 * it: that changes through showValue. The typed fields are handed out as plain text, unchecked.
 */
#include "ui/sound_panel.h"

#include "sound/variation_effect_table.h"
#include "ui/block_aware_scroll_bar.h"
#include "ui/region_frame.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace pomelux {

namespace {

// The three panels on the left, top to bottom.
enum PanelIndex { kVariationPanel, kEffectPanel, kControllerPanel };

// Whether a bar's number sits in a read-only label or in a field the user can type into.
enum class Display { Label, Field };

// One horizontal bar with its number, caption and hint. The row counts from 0 within its panel and
// sets the height at which the bar stands.
struct BarRow {
    SoundBar bar;
    const char* name;
    const char* display;  // nullptr: the bar shows its position nowhere
    Display displayKind;
    const char* caption;  // nullptr: none
    const char* hint;     // nullptr: none
    PanelIndex panel;
    int row;
};

// Every horizontal bar of the region; range, start and message come from the bar's row in the
// core's table of sound bars.
const BarRow kBarRows[] = {
    // bar                       name           display    kind            caption       hint                    panel             row
    {SoundBar::EffectAmount,     "ScrollBar12", "Label28", Display::Label, nullptr,      "エフェクト適用量",     kVariationPanel,  0},
    {SoundBar::Reverb,           "ScrollBar13", "Label24", Display::Label, "リバーブ",   nullptr,                kEffectPanel,     0},
    {SoundBar::Chorus,           "ScrollBar14", "Label27", Display::Label, "コーラス",   nullptr,                kEffectPanel,     1},
    {SoundBar::Vibrato,          "ScrollBar15", "Label33", Display::Label, "ビブラート", nullptr,                kEffectPanel,     2},
    {SoundBar::VibratoRate,      "ScrollBar16", "Label37", Display::Label, "RATE",       nullptr,                kEffectPanel,     3},
    {SoundBar::VibratoType,      "ScrollBar18", "Label38", Display::Label, "TYPE",       nullptr,                kEffectPanel,     4},
    {SoundBar::ControllerNumber, "ScrollBar29", "Edit27",  Display::Field, "CC",         "コントロールチェンジ", kControllerPanel, 0},
    {SoundBar::ControllerValue,  "ScrollBar28", "Label5",  Display::Label, nullptr,      "適用量",               kControllerPanel, 1},
};

// One radio button and the type it reports when selected.
struct EqRow {
    const char* name;
    const char* caption;
    EqType type;
};

const EqRow kEqRows[] = {
    // button          caption    type byte
    {"RadioButton4", "flat", EqType::Flat},
    {"RadioButton5", "jazz", EqType::Jazz},
    {"RadioButton6", "pops", EqType::Pops},
    {"RadioButton7", "rock", EqType::Rock},
    {"RadioButton8", "classic", EqType::Classic},
};

// One push button and the message it asks for when clicked.
struct SystemRow {
    const char* name;
    const char* caption;
    SystemMessage message;
};

const SystemRow kSystemRows[] = {
    // button       caption   message
    {"Button114", "GM ON", SystemMessage::GmOn},
    {"Button115", "GM OFF", SystemMessage::GmOff},
    {"Button119", "XG ON", SystemMessage::XgOn},
};

// The region is 331 × 230: the three panels stacked on the left, the EQ type frame, the volume
// bar and the system buttons on the right.
constexpr int kRegionWidth = 331;
constexpr int kRegionHeight = 230;
constexpr int kLeftWidth = 216;
constexpr int kRightX = kLeftWidth + 4;
// The right side starts at 216 + 4 = 220 and is 331 - 220 = 111 wide.
constexpr int kRightWidth = kRegionWidth - kRightX;

// Frame and bar layout of one left-hand panel. Its rows are picked by PanelIndex, so the order of
// kPanelRows must match that enum.
struct PanelRow {
    const char* name;
    const char* title;
    QRect place;
    int firstBarTop;
    int captionWidth;  // the bars start right of it
};

const PanelRow kPanelRows[] = {
    // panel   title                           place                     first bar caption width
    {"Panel1", "エフェクト（バリエーション）", {0, 0, kLeftWidth, 84},   64,       0},
    {"Panel4", "エフェクト",                   {0, 86, kLeftWidth, 100}, 18,       58},
    {"Panel8", "",                             {0, 188, kLeftWidth, 42}, 4,        24},
};
constexpr int kRowHeight = 16;

constexpr int kCaptionX = 6;
constexpr int kDisplayWidth = 28;
// The numbers line up in one column at 216 - 6 - 28 = 182 in all three panels.
constexpr int kDisplayX = kLeftWidth - 6 - kDisplayWidth;

constexpr QRect kEqFrame{kRightX, 0, kRightWidth, 104};
// QRect's bottom() is the last row inside, 0 + 104 - 1 = 103, so the lower part starts at 108.
constexpr int kLowerTop = kEqFrame.bottom() + 5;

void useSmallFont(QWidget* widget)
{
    QFont small = widget->font();
    small.setPointSize(8);
    widget->setFont(small);
}

/// The caption that names a control beside it, for the eye and for assistive technology.
QLabel* captionFor(QWidget* control, QWidget* parent, QRect place, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    // The buddy link and the accessible name carry the same text, so the control is announced as
    // it is labelled on screen.
    label->setBuddy(control);
    control->setAccessibleName(text);
    return label;
}

// An eighth of the number of positions, but at least 1: a range of 0 to 127 gives 128 / 8 = 16,
// while 0 to 5 gives 6 / 8 = 0 and is raised to 1, since a page step of 0 would not move the bar.
int pageStepOf(const SoundBarSpec& spec) { return std::max(1, (spec.max - spec.min + 1) / 8); }

}  // namespace

SoundPanel::SoundPanel(QWidget* parent) : QWidget(parent)
{
    // Child widgets inherit this font, so the builders need not set it again.
    useSmallFont(this);
    buildFrames();
    buildVariationControls();
    buildBars();
    buildVolume();
    buildEqTypes();
    buildSystemButtons();
}

void SoundPanel::buildFrames()
{
    // Table and array are walked with one index, so their sizes must agree.
    static_assert(std::size(kPanelRows) == std::tuple_size_v<decltype(m_frames)>);
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        const PanelRow& row = kPanelRows[i];
        // The titles hold Japanese text in UTF-8, which fromLatin1 would garble; the object names
        // are plain ASCII.
        m_frames.at(i) = new RegionFrame(QString::fromUtf8(row.title), this);
        m_frames.at(i)->setObjectName(QString::fromLatin1(row.name));
        m_frames.at(i)->setGeometry(row.place);
    }
}

// Offers two ways to name an effect, by list or by MSB and LSB. The two are not linked here: a
// choice is only reported, and setVariationTexts lets the listener fill the fields.
void SoundPanel::buildVariationControls()
{
    QWidget* panel = m_frames.at(kVariationPanel);
    m_effectList = makeChild<QComboBox>(panel, "ComboBox2", {6, 18, kLeftWidth - 12, 20});
    for (const VariationEffect& effect : VariationEffectTable) {
        // The length is passed along because the name's data need not end in a null character.
        // Blank names are added too, which keeps an item's index equal to its index in the table.
        m_effectList->addItem(QString::fromLatin1(effect.name.data(), static_cast<qsizetype>(effect.name.size())));
        // The blank items stay, as the list is designed; a screen reader still names them.
        if (effect.name.empty())
            m_effectList->setItemData(m_effectList->count() - 1,
                                      QStringLiteral("空欄（%1）").arg(m_effectList->count() - 1), Qt::AccessibleTextRole);
    }
    // A list to choose from, like the port list: a text typed into it would fill no field and
    // send nothing, and an editable box would be named by that text rather than by its hint.
    m_effectList->setMaxVisibleItems(25);
    m_effectList->setPlaceholderText(QStringLiteral("エフェクト選択→適用"));
    // Adding the first item to an empty list selects it. Going back to -1 leaves nothing chosen,
    // and only then does the placeholder show.
    m_effectList->setCurrentIndex(-1);
    setHint(m_effectList, QStringLiteral("エフェクト一覧"));

    const int top = 41;
    m_msb = makeChild<QLineEdit>(panel, "Edit2", {32, top, 30, 20});
    // The length limits cap the number of characters, not the value; the text goes out as typed.
    m_msb->setMaxLength(3);
    captionFor(m_msb, panel, {6, top, 26, 20}, QStringLiteral("MSB"));
    m_lsb = makeChild<QLineEdit>(panel, "Edit3", {92, top, 24, 20});
    m_lsb->setMaxLength(2);
    captionFor(m_lsb, panel, {66, top, 26, 20}, QStringLiteral("LSB"));
    for (QLineEdit* field : {m_msb, m_lsb}) {
        field->setAlignment(Qt::AlignRight);
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    auto* decimalNote = new QLabel(QStringLiteral("10進入力"), panel);
    decimalNote->setGeometry(120, top, 46, 20);
    QPalette grey = decimalNote->palette();
    grey.setColor(QPalette::WindowText, Qt::darkGray);
    decimalNote->setPalette(grey);

    auto* apply = makeChild<QPushButton>(panel, "Button116", {kLeftWidth - 6 - 42, top - 1, 42, 22}, QStringLiteral("適用"));
    setHint(apply, QStringLiteral("エフェクト指定システムエクスクルーシヴ送信"));

    // activated fires on a choice by the user, even of the item already selected, but not when
    // code sets the index.
    connect(m_effectList, &QComboBox::activated, this, &SoundPanel::variationChosen);
    connect(apply, &QPushButton::clicked, this, &SoundPanel::applyRequested);
}

// Creates the eight horizontal bars from kBarRows, with range and start from soundBarSpec, and
// files each bar and label under its SoundBar value.
void SoundPanel::buildBars()
{
    for (const BarRow& row : kBarRows) {
        const SoundBarSpec& spec = soundBarSpec(row.bar);
        const PanelRow& place = kPanelRows[row.panel];
        QWidget* panel = m_frames.at(row.panel);
        // The fifth bar of the effect panel stands at 18 + 4 * 16 = 82 and ends at 98, just inside
        // the frame's height of 100.
        const int top = place.firstBarTop + row.row * kRowHeight;
        const int barX = kCaptionX + place.captionWidth;

        // The bar fills the space between caption and number, less 4: in the effect panel it
        // starts at 6 + 58 = 64 and is 182 - 4 - 64 = 114 wide.
        auto* scrollBar = makeChild<BlockAwareScrollBar>(panel, row.name, {barX, top, kDisplayX - 4 - barX, kRowHeight},
                                                Qt::Horizontal);
        // Range before value, or a start beyond the default range of 0 to 99 would be clamped.
        scrollBar->setRange(spec.min, spec.max);
        scrollBar->setPageStep(pageStepOf(spec));
        scrollBar->setValue(spec.initial);
        if (row.caption)
            captionFor(scrollBar, panel, {kCaptionX, top, place.captionWidth, kRowHeight}, QString::fromUtf8(row.caption));
        if (row.hint)
            setHint(scrollBar, QString::fromUtf8(row.hint));

        const QRect displayPlace{kDisplayX, top, kDisplayWidth, kRowHeight};
        const QString start = QString::number(spec.initial);
        // There is one member for the typed number, so just one row may use Display::Field; a
        // second would replace the pointer.
        if (row.displayKind == Display::Field) {
            m_controllerNumber = makeChild<QLineEdit>(panel, row.display, displayPlace, start);
            m_controllerNumber->setMaxLength(3);
            m_controllerNumber->setAlignment(Qt::AlignRight);
            m_controllerNumber->setAccessibleName(QStringLiteral("CC番号"));
        } else {
            auto* label = makeChild<QLabel>(panel, row.display, displayPlace, start);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setBuddy(scrollBar);  // assistive technology reads the value shown with the bar
            m_labels.at(static_cast<std::size_t>(row.bar)) = label;
        }

        m_bars.at(static_cast<std::size_t>(row.bar)) = scrollBar;
        // Connected after the start value is set, so building reports no change. The bar's
        // identity is copied into the lambda, and listeners read the new value through position.
        connect(scrollBar, &BlockAwareScrollBar::valueChanged, this, [this, bar = row.bar] { emit barChanged(bar); });
    }
}

// The volume slider stands apart from kBarRows because it is vertical and has no number, yet it
// shares m_bars and barChanged with the others.
void SoundPanel::buildVolume()
{
    const SoundBarSpec& spec = soundBarSpec(SoundBar::Volume);
    auto* volume = makeChild<QSlider>(this, "TrackBar22", {kRightX + 4, kLowerTop + 18, 30, kRegionHeight - kLowerTop - 18},
                                      Qt::Vertical);
    // Its top is its minimum, the loudest; the arrow keys do not move it.
    volume->setInvertedAppearance(true);
    // Makes the keys agree with the flipped picture: Page Up lowers the value and so moves the
    // handle up.
    volume->setInvertedControls(true);
    volume->setRange(spec.min, spec.max);
    volume->setSingleStep(0);
    volume->setValue(spec.initial);
    captionFor(volume, this, {kRightX + 2, kLowerTop, 34, 16}, QStringLiteral("音量"))->setAlignment(Qt::AlignCenter);
    // No entry goes into m_labels for this bar, which is why showValue checks for null.
    m_bars.at(static_cast<std::size_t>(SoundBar::Volume)) = volume;
    connect(volume, &QSlider::valueChanged, this, [this] { emit barChanged(SoundBar::Volume); });
}

// The buttons share one parent frame, and Qt therefore keeps a single one of them selected.
void SoundPanel::buildEqTypes()
{
    auto* eqFrame = new RegionFrame(QStringLiteral(" EQ TYPE "), this);
    eqFrame->setObjectName(QStringLiteral("RadioGroup1"));
    eqFrame->setGeometry(kEqFrame);
    int top = 18;
    for (const EqRow& row : kEqRows) {
        auto* button = makeChild<QRadioButton>(eqFrame, row.name, {8, top, kRightWidth - 16, 16},
                                               QString::fromLatin1(row.caption));
        // Selected before the connection is made, so the starting choice is not reported as a new
        // one.
        if (row.type == EqType::Flat)
            button->setChecked(true);
        // Only a move of the selection sends: clicking the selected type again does nothing.
        connect(button, &QRadioButton::toggled, this, [this, type = row.type](bool selected) {
            // A move of the selection toggles two buttons, the old one off and the new one on; the
            // test lets one signal through.
            if (selected)
                emit eqTypeChosen(type);
        });
        // The five buttons start at 18, 35, 52, 69 and 86, and the last ends at 102 inside the
        // frame of 104.
        top += 17;
    }
}

// Stacks the buttons beside the volume slider, at 126, 158 and 190. Unlike the EQ types, each
// click sends its request again.
void SoundPanel::buildSystemButtons()
{
    const int x = kRightX + 40;
    int top = kLowerTop + 18;
    for (const SystemRow& row : kSystemRows) {
        auto* button = makeChild<QPushButton>(this, row.name, {x, top, kRegionWidth - x, 26}, QString::fromLatin1(row.caption));
        connect(button, &QPushButton::clicked, this, [this, message = row.message] { emit systemMessageRequested(message); });
        top += 32;
    }
}

// The bar itself holds the value; the panel keeps no second copy that could differ.
int SoundPanel::position(SoundBar which) const { return bar(which)->value(); }

// A position outside the bar's range is clamped. If the value changes, barChanged follows just as
// after a drag, so a listener that calls this must expect to be called again.
void SoundPanel::setPosition(SoundBar which, int position) { bar(which)->setValue(position); }

// Writes the number without moving the bar, so the value shown may differ from the position. The
// controller number goes to its field, the rest to their labels, and a bar without a label is
// skipped.
void SoundPanel::showValue(SoundBar which, int value)
{
    if (which == SoundBar::ControllerNumber)
        m_controllerNumber->setText(QString::number(value));
    else if (QLabel* label = m_labels.at(static_cast<std::size_t>(which)))
        label->setText(QString::number(value));
}

// These return the text as it stands, possibly empty or not a number, so callers have to parse it.
QString SoundPanel::controllerNumberText() const { return m_controllerNumber->text(); }
QString SoundPanel::variationMsbText() const { return m_msb->text(); }
QString SoundPanel::variationLsbText() const { return m_lsb->text(); }

// Fills both fields without emitting a signal of this panel; applyRequested still waits for the
// button.
void SoundPanel::setVariationTexts(const QString& msb, const QString& lsb)
{
    m_msb->setText(msb);
    m_lsb->setText(lsb);
}

}  // namespace pomelux
