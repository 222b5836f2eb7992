#pragma once

#include "sound/sound_bars.h"
#include "sound/sound_messages.h"

#include <QWidget>

#include <array>

class QAbstractSlider;
class QComboBox;
class QLabel;
class QLineEdit;

namespace pomelux {

class RegionFrame;

/// The sound controls' region: the variation effect panel `Panel1`, the effect bars `Panel4`,
/// the free controller `Panel8`, the EQ type frame `RadioGroup1`, the volume bar `TrackBar22`
/// and the GM and XG buttons. The bars' positions are the values sent.
class SoundPanel : public QWidget {
    Q_OBJECT
public:
    explicit SoundPanel(QWidget* parent);

    int position(SoundBar bar) const;
    /// Clamps to the bar's range; valueChanged, and so the bar's change, only on a real change.
    void setPosition(SoundBar bar, int position);
    /// The bar's label, or for the controller number bar the field `Edit27`.
    void showValue(SoundBar bar, int value);

    QString controllerNumberText() const;
    QString variationMsbText() const;
    QString variationLsbText() const;
    void setVariationTexts(const QString& msb, const QString& lsb);

signals:
    void barChanged(SoundBar bar);
    /// The user chose item `index` of the effect list.
    void variationChosen(int index);
    void applyRequested();
    /// The EQ type selection moved to `type`.
    void eqTypeChosen(EqType type);
    void systemMessageRequested(SystemMessage message);

private:
    void buildFrames();
    void buildVariationControls();
    void buildBars();
    void buildVolume();
    void buildEqTypes();
    void buildSystemButtons();
    QAbstractSlider* bar(SoundBar which) const { return m_bars.at(static_cast<std::size_t>(which)); }

    std::array<RegionFrame*, 3> m_frames{};  // `Panel1`, `Panel4`, `Panel8`
    QComboBox* m_effectList = nullptr;
    QLineEdit* m_msb = nullptr;
    QLineEdit* m_lsb = nullptr;
    QLineEdit* m_controllerNumber = nullptr;
    std::array<QAbstractSlider*, kSoundBarCount> m_bars{};
    std::array<QLabel*, kSoundBarCount> m_labels{};  // nullptr: the bar has no label
};

}  // namespace pomelux
