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
    void selectAndNamePitch(int slot);   // ScrollBar1 … ScrollBar10
    void selectAndShowLength(int slot);  // TrackBar2 … TrackBar11
    void placeCaretAfter(int slot);      // TrackBar12 … TrackBar20, TrackBar24
    void selectSlot(int slot);           // Label6 … Label15

    void setAllPitches();       // ScrollBar11
    void setAllLengths();       // TrackBar21
    void setAllGaps();          // TrackBar23
    void showPhraseGap();       // TrackBar25
    void raiseAllPitches();     // UP
    void lowerAllPitches();     // DOWN
    void shortenAllLengths();   // Button150
    void lengthenAllLengths();  // Button151
    void applyTypedLengths();   // Button127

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
