#pragma once

#include "score/score.h"
#include "score/slot_controls.h"
#include "ui/region_frame.h"

#include <QPalette>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSlider;

namespace pomelux {

class Dialogs;

/// "音階調整(C1～C6)": the pitch, length and gap controls of the ten slots, the bulk bars and
/// steps, "入力数値適用", "ドレミ表示" and the phrase pause `TrackBar25`. Their positions are the
/// slots' values.
class SlotsPanel : public RegionFrame, public SlotControls {
    Q_OBJECT
public:
    SlotsPanel(Dialogs& dialogs, QWidget* parent);

    int pitch(int slot) const override;
    int length(int slot) const override;
    int gap(int slot) const override;
    int phraseGap() const override;

    void setPitch(int slot, int position) override;
    void setLength(int slot, int position) override;
    void setGap(int slot, int position) override;
    void setPhraseGap(int position) override;

    /// "ドレミ表示": notes are named in solfege.
    bool solfegeTicked() const;

    /// Marks slot k's pitch label as the one being sung; 0 clears the mark.
    void markSung(int slot);
    /// The slot marked as being sung, 0 when none is.
    int sungSlot() const { return m_sungSlot; }

signals:
    /// Slot k's syllable is to be highlighted in the Score display.
    void slotSelected(int slot);
    /// The caret is to stand right after slot k's syllable.
    void caretAfterSlot(int slot);
    /// A slot's pitch, length or gap, the phrase pause or the note naming changed.
    void valuesChanged();

private:
    struct Column {
        QScrollBar* pitch = nullptr;
        QLabel* label = nullptr;
        QSlider* length = nullptr;
        QLineEdit* field = nullptr;
        QSlider* gap = nullptr;
    };

    void buildColumns();
    void buildBulkControls();
    const Column& column(int slot) const { return m_columns.at(static_cast<std::size_t>(slot - 1)); }

    // The handlers of the ten columns, by slot.
    void pitchBarChange(int slot);   // ScrollBar1Change … ScrollBar10Change
    void lengthBarChange(int slot);  // TrackBar2Change … TrackBar11Change
    void gapBarChange(int slot);     // TrackBar12Change … TrackBar20Change, TrackBar24Change
    void pitchLabelClick(int slot);  // Label6Click … Label15Click

    void ScrollBar11Change();
    void TrackBar21Change();
    void TrackBar23Change();
    void TrackBar25Change();
    void UPClick();
    void DOWNClick();
    void Button150Click();
    void Button151Click();
    void Button127Click();

    Dialogs& m_dialogs;
    std::array<Column, Score::kSlots> m_columns{};
    QScrollBar* m_bulkPitch = nullptr;
    QSlider* m_bulkLength = nullptr;
    QSlider* m_bulkGap = nullptr;
    QSlider* m_phraseGap = nullptr;
    QLabel* m_bulkLengthValue = nullptr;
    QLabel* m_bulkGapValue = nullptr;
    QLabel* m_phraseGapValue = nullptr;
    QCheckBox* m_solfege = nullptr;
    QPalette m_labelPalette;
    int m_sungSlot = 0;
};

}  // namespace pomelux
