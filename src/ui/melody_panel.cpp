/*
 * Builds the controls that tune melody generation and reports their settings; it generates nothing
 * itself. The constructor makes the button and the check box, while a table in buildBars makes the
 * scroll bars and stores each one in its member. A click on the button is passed on as
 * generateRequested. The getters read the widgets directly, so the widgets hold the only state
 * here and a getter returns the position at the moment of the call.
 */
#include "ui/melody_panel.h"

#include "melody/melody_controls.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace pomelux {

namespace {

using M = MelodyControls;

struct BarRow {
    const char* name;
    // Pointer to the panel's field that receives the bar; the getters dereference these fields
    // unchecked, so each needs its row.
    QScrollBar* MelodyPanel::*bar;
    Qt::Orientation orientation;
    int min;
    int max;
    int initial;
    const char* hint;
    QRect place;
    const char* valueLabel;  // shows the position as decimal text; nullptr: no display
    QRect valuePlace;
};

}  // namespace

MelodyPanel::MelodyPanel(QWidget* parent) : RegionFrame(QStringLiteral("メロディ生成調整"), parent)
{
    auto* generate = makeChild<QPushButton>(this, "Button154", {8, 22, 124, 28}, QStringLiteral("メロディ生成"));
    setHint(generate, QStringLiteral("ランダムにメロディを生成します"));
    buildBars();
    m_lengths = makeChild<QCheckBox>(this, "CheckBox3", {8, 76, 132, 20}, QStringLiteral("発声時間も生成"));

    connect(generate, &QPushButton::clicked, this, &MelodyPanel::generateRequested);
}

void MelodyPanel::buildBars()
{
    // Places are x, y, width, height within the panel: ScrollBar20 ends at 8 + 124 = 132, leaving
    // 8 pixels before Label39 at 140.
    const BarRow rows[] = {
        // bar, the member that holds it, orientation, min, max, initial position,
        //   hint, place, the label that shows the position and its place
        {"ScrollBar19", &MelodyPanel::m_centre, Qt::Vertical, M::kMinCentre, M::kMaxCentre, M::kInitialCentre,
         "軸になる音階の調整", {168, 6, 16, 106}, "Label41", {140, 28, 26, 16}},
        {"ScrollBar20", &MelodyPanel::m_rate, Qt::Horizontal, M::kMinRate, M::kMaxRate, M::kInitialRate,
         "音階の変化率", {8, 56, 124, 16}, "Label39", {140, 56, 26, 16}},
        {"ScrollBar21", &MelodyPanel::m_lengthUnit, Qt::Horizontal, M::kMinLengthUnit, M::kMaxLengthUnit,
         M::kInitialLengthUnit, "発声時間の長さ", {8, 98, 74, 16}, nullptr, {}},
        {"ScrollBar22", &MelodyPanel::m_lengthRate, Qt::Horizontal, M::kMinLengthRate, M::kMaxLengthRate,
         M::kInitialLengthRate, "発声時間の変化率", {88, 98, 74, 16}, nullptr, {}},
    };
    for (const BarRow& row : rows) {
        auto* bar = makeChild<QScrollBar>(this, row.name, row.place, row.orientation);
        // The range comes before the value, because setValue clamps to the range in force.
        bar->setRange(row.min, row.max);
        bar->setPageStep(1);
        bar->setValue(row.initial);
        setHint(bar, QString::fromUtf8(row.hint));
        this->*row.bar = bar;
        if (!row.valueLabel)
            continue;
        // ScrollBar19Change, ScrollBar20Change: the position as decimal text.
        auto* value = makeChild<QLabel>(this, row.valueLabel, row.valuePlace, QString::number(row.initial));
        // The label starts from row.initial because the bar was set before the connection below
        // existed.
        value->setAlignment(Qt::AlignCenter);
        value->setBuddy(bar);  // assistive technology reads the value shown with the bar
        connect(bar, &QScrollBar::valueChanged, value,
                [value](int position) { value->setText(QString::number(position)); });
    }
}

int MelodyPanel::centre() const { return m_centre->value(); }
int MelodyPanel::rate() const { return m_rate->value(); }
// Independent of the two length bars, which keep their values when this is unticked.
bool MelodyPanel::lengthsTicked() const { return m_lengths->isChecked(); }
int MelodyPanel::lengthUnit() const { return m_lengthUnit->value(); }
int MelodyPanel::lengthRate() const { return m_lengthRate->value(); }

}  // namespace pomelux
