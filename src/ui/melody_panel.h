#pragma once

#include "ui/region_frame.h"

class QCheckBox;
class QLabel;
class QScrollBar;

namespace pomelux {

/// "メロディ生成調整": "メロディ生成" and the bars and box that shape the melody it generates.
class MelodyPanel : public RegionFrame {
    Q_OBJECT
public:
    explicit MelodyPanel(QWidget* parent);

    int centre() const;
    int rate() const;
    bool lengthsTicked() const;
    int lengthUnit() const;
    int lengthRate() const;

signals:
    /// "メロディ生成" (`Button154`) was pressed.
    void generateRequested();

private:
    void buildBars();

    QScrollBar* m_centre = nullptr;      // ScrollBar19
    QScrollBar* m_rate = nullptr;        // ScrollBar20
    QScrollBar* m_lengthUnit = nullptr;  // ScrollBar21
    QScrollBar* m_lengthRate = nullptr;  // ScrollBar22
    QCheckBox* m_lengths = nullptr;      // CheckBox3
};

}  // namespace pomelux
