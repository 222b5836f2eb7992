#pragma once

#include "ui/region_frame.h"

class QCheckBox;

namespace pomelux {

/// "読み上げ", its "停止" and its "リピート" box.
class PerformancePanel : public RegionFrame {
    Q_OBJECT
public:
    explicit PerformancePanel(QWidget* parent);

    bool repeatTicked() const;
    void setRepeat(bool ticked);

signals:
    void readAloudRequested();
    void stopRequested();

private:
    QCheckBox* m_repeat = nullptr;
};

}  // namespace pomelux
