#pragma once

#include "ui/region_frame.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QScrollBar;

namespace pomelux {
class KeyMapDialog;
}

namespace pomelux {

/// The keyboard piano: "ｷｰﾎﾞｰﾄﾞ鍵盤", the octave bar, the label of the last note and "キー配置".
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
    void showKeyMap();

    QCheckBox* m_piano = nullptr;
    QScrollBar* m_octave = nullptr;
    QLabel* m_note = nullptr;
    QPointer<KeyMapDialog> m_keyMap;
};

}  // namespace pomelux
