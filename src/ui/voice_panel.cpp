/*
 * Builds the voice group and reports its state as a VoiceMode and a program text. The scroll bar
 * writes its position into the program field, but typing there does not move the bar, so the two
 * may differ and the field's text is the one reported.
 */
#include "ui/voice_panel.h"

#include "ui/widgets.h"
#include "util/integer_text.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

namespace pomelux {

VoicePanel::VoicePanel(QWidget* parent) : RegionFrame(QStringLiteral(" 音色チェンジ "), parent)
{
    setObjectName(QStringLiteral("GroupBox1"));
    m_miku = makeChild<QRadioButton>(this, "RadioButton1", {8, 22, 60, 22}, QStringLiteral("ミク"));
    m_instrument = makeChild<QRadioButton>(this, "RadioButton2", {8, 46, 110, 22}, QStringLiteral("楽器 (00-7F)"));
    m_drum = makeChild<QRadioButton>(this, "RadioButton3", {8, 70, 70, 22}, QStringLiteral("ドラム"));
    // Radio buttons under one parent exclude each other, so from here on one is checked.
    m_miku->setChecked(true);
    m_program = makeChild<QLineEdit>(this, "Edit24", {124, 46, 40, 24}, QStringLiteral("00"));
    m_program->setMaxLength(2);
    m_program->setAccessibleName(QStringLiteral("楽器番号 (00-7F)"));

    m_programBar = makeChild<QScrollBar>(this, "ScrollBar17", {8, 96, 168, 16}, Qt::Horizontal);
    m_programBar->setRange(0, 127);
    setHint(m_programBar, QStringLiteral("楽器選択"));
    // No signal comes for the starting position 0, which the field's "00" already shows.
    connect(m_programBar, &QScrollBar::valueChanged, this, &VoicePanel::showProgramNumber);
}

void VoicePanel::showProgramNumber()
{
    // Position 10 gives "0A", 127 gives "7F".
    m_program->setText(QString::fromStdString(toHex(static_cast<std::uint32_t>(m_programBar->value()), 2)));
}

VoiceMode VoicePanel::voiceMode() const
{
    if (m_miku->isChecked())
        return VoiceMode::Miku;
    if (m_instrument->isChecked())
        return VoiceMode::Instrument;
    return VoiceMode::Drum;
}

std::string VoicePanel::programText() const { return m_program->text().toStdString(); }

void VoicePanel::setProgramText(const QString& text) { m_program->setText(text); }

}  // namespace pomelux
