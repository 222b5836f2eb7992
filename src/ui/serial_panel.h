#pragma once

#include "serial/serial_output_controls.h"
#include "ui/region_frame.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace pomelux {

class Lamp;

/// `GroupBox3`, "シリアル通信（電子工作用）": the serial output formats, the receive loop's
/// buttons and settings (with `GroupBox4`, how a struck note ends), the monitor `Edit28`, the
/// setup button and the lamp `ComLed1`.
class SerialPanel : public RegionFrame {
    Q_OBJECT
public:
    explicit SerialPanel(QWidget* parent);

    bool outputTicked() const;
    SerialFormat format() const;
    bool type1LineFeed() const;
    bool type2LineFeed() const;
    QString noteOnByteText() const;
    QString noteOffByteText() const;

    int pollPause() const;
    bool singAfterRecall() const;
    /// "残響" chosen (struck notes ring for `ringPasses` passes), else "残響無し".
    bool ringing() const;
    int ringPasses() const;
    int cutPause() const;

    /// `Edit28`, the monitor.
    QString received() const;
    void showReceived(const QString& text);

    bool lampLit() const;
    void setLampLit(bool lit);

signals:
    void receiveRequested();
    void receiveStopRequested();
    void setupRequested();

private:
    void buildOutput();
    void buildReceive();
    void buildReverb();
    QScrollBar* buildBar(int row, QWidget* parent, QRect place, QRect valuePlace, const QString& caption = {});

    QCheckBox* m_output = nullptr;
    QRadioButton* m_type1 = nullptr;
    QRadioButton* m_type2 = nullptr;
    QCheckBox* m_type1LineFeed = nullptr;
    QCheckBox* m_type2LineFeed = nullptr;
    QLineEdit* m_noteOnByte = nullptr;
    QLineEdit* m_noteOffByte = nullptr;
    QLineEdit* m_monitor = nullptr;
    QCheckBox* m_singAfterRecall = nullptr;
    QRadioButton* m_ringing = nullptr;
    QRadioButton* m_cut = nullptr;
    QScrollBar* m_pollPause = nullptr;
    QScrollBar* m_ringPasses = nullptr;
    QScrollBar* m_cutPause = nullptr;
    Lamp* m_lamp = nullptr;
};

}  // namespace pomelux
