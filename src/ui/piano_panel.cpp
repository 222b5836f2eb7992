/*
 * Builds a small region in which one label has two writers: moving the octave bar puts the octave
 * number there, and showNote() puts a note name there, the later write winning. The panel plays
 * nothing itself; its owner reads the tick and the bar through the getters. The octave is kept
 * nowhere but in the bar's position, which the key map dialog is also given.
 */
#include "ui/piano_panel.h"

#include "piano/piano_controls.h"
#include "ui/key_map_dialog.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace pomelux {

PianoPanel::PianoPanel(QWidget* parent) : RegionFrame(QStringLiteral("キーボードピアノ"), parent)
{
    m_piano = makeChild<QCheckBox>(this, "CheckBox11", {8, 26, 110, 22}, QStringLiteral("ｷｰﾎﾞｰﾄﾞ鍵盤"));
    m_piano->setChecked(true);
    setHint(m_piano, QStringLiteral("使用キー　Z_S_X_D_C_V_G_B_H_N_J_M_K"));

    m_note = makeChild<QLabel>(this, "Label18", {124, 20, 64, 32}, QStringLiteral("C4"));
    m_note->setAlignment(Qt::AlignCenter);
    QFont large = m_note->font();
    large.setPointSize(14);
    large.setBold(true);
    m_note->setFont(large);
    m_note->setToolTip(noteNamingRule());

    // In the title's row, right of the title.
    auto* keyMap = makeChild<QPushButton>(this, "KeyMapButton", {128, 2, 64, 18}, QStringLiteral("キー配置"));
    QFont small = keyMap->font();
    small.setPointSize(8);
    keyMap->setFont(small);
    setHint(keyMap, QStringLiteral("どのキーでどの音が鳴るか"));
    connect(keyMap, &QPushButton::clicked, this, &PianoPanel::showKeyMap);

    // Position 1 at the top is the highest octave.
    m_octave = makeChild<QScrollBar>(this, "ScrollBar33", {196, 4, 18, 50}, Qt::Vertical);
    m_octave->setRange(PianoControls::kMinOctavePosition, PianoControls::kMaxOctavePosition);
    m_octave->setPageStep(1);
    // Set before valueChanged is connected below, so showOctave() does not run and the label keeps
    // its initial "C4".
    m_octave->setValue(PianoControls::kInitialOctavePosition);
    m_octave->setAccessibleName(QStringLiteral("鍵盤のオクターブ"));
    m_note->setBuddy(m_octave);  // it shows the octave chosen, then the note played
    connect(m_octave, &QScrollBar::valueChanged, this, &PianoPanel::showOctave);
}

void PianoPanel::showKeyMap()
{
    // Made anew, for the octave chosen now.
    if (m_keyMap)
        m_keyMap->close();
    m_keyMap = new KeyMapDialog(m_octave->value(), window());
    // Closing the dialog also deletes it, and the QPointer then becomes null by itself, so the
    // test above never meets a dangling pointer.
    m_keyMap->setAttribute(Qt::WA_DeleteOnClose);
    m_keyMap->show();
    m_keyMap->raise();
    m_keyMap->activateWindow();
}

void PianoPanel::showOctave() { m_note->setText(QString::number(octaveNumber(m_octave->value()))); }

bool PianoPanel::pianoTicked() const { return m_piano->isChecked(); }
int PianoPanel::octavePosition() const { return m_octave->value(); }
// The bar clamps the position to its range. A real change also runs showOctave() and replaces the
// note shown; setting the present position again leaves the label alone.
void PianoPanel::setOctavePosition(int position) { m_octave->setValue(position); }
void PianoPanel::showNote(const QString& name) { m_note->setText(name); }

}  // namespace pomelux
