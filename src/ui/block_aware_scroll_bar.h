#pragma once

#include <QPointer>
#include <QScrollBar>

namespace pomelux {

/// A scroll bar whose stepping, while an arrow or the trough is held, ends once a modal box
/// blocks its window. The box takes the button's release, so the bar would go on stepping
/// behind it, and a change that fails would open box after box.
class BlockAwareScrollBar : public QScrollBar {
public:
    BlockAwareScrollBar(Qt::Orientation orientation, QWidget* parent);

    /// Whether a held arrow or trough is stepping the bar now.
    bool repeating() const { return repeatAction() != SliderNoAction; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QPointer<QWidget> m_window;
};

}  // namespace pomelux
