/*
 * Builds the read-aloud button, its stop button and its repeat box at fixed positions; clicks on
 * the two buttons leave as signals, while the box is simply read and set on request.
 */
#include "ui/performance_panel.h"

#include "ui/widgets.h"

#include <QCheckBox>
#include <QPushButton>

namespace pomelux {

PerformancePanel::PerformancePanel(QWidget* parent) : RegionFrame(QString(), parent)
{
    auto* readAloud = makeChild<QPushButton>(this, "Button117", {8, 10, 164, 44}, QStringLiteral("読み上げ"));
    setHint(readAloud, QStringLiteral("入力された音声記号を読上げます"));
    // font() gives a copy, so the changes take effect only once setFont() hands it back.
    QFont large = readAloud->font();
    large.setPointSize(14);
    large.setBold(true);
    readAloud->setFont(large);
    auto* stop = makeChild<QPushButton>(this, "Button152", {8, 60, 80, 40}, QStringLiteral("停止"));
    m_repeat = makeChild<QCheckBox>(this, "CheckBox5", {96, 68, 80, 24}, QStringLiteral("リピート"));
    // The phrase panel has controls with these same two captions.
    nameAmongEqualCaptions(stop, QStringLiteral("読み上げ"));
    nameAmongEqualCaptions(m_repeat, QStringLiteral("読み上げ"));

    connect(readAloud, &QPushButton::clicked, this, &PerformancePanel::readAloudRequested);
    connect(stop, &QPushButton::clicked, this, &PerformancePanel::stopRequested);
}

bool PerformancePanel::repeatTicked() const { return m_repeat->isChecked(); }

void PerformancePanel::setRepeat(bool ticked) { m_repeat->setChecked(ticked); }

}  // namespace pomelux
