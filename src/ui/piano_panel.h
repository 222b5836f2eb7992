#pragma once

#include "ui/region_frame.h"

class QCheckBox;
class QLabel;
class QScrollBar;

namespace pomelux {

/// The keyboard piano: "ｷｰﾎﾞｰﾄﾞ鍵盤", the octave bar and the label of the last note.
class PianoPanel : public RegionFrame {
    Q_OBJECT
public:
    explicit PianoPanel(QWidget* parent);

    bool pianoTicked() const;
    int octavePosition() const;
    void setOctavePosition(int position);
    void showNote(const QString& name);

private:
    void showOctave();  // ScrollBar33

    QCheckBox* m_piano = nullptr;
    QScrollBar* m_octave = nullptr;
    QLabel* m_note = nullptr;
};

}  // namespace pomelux
