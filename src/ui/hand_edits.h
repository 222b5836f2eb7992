#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace pomelux {

/// Tells when a move of the user's on a panel's bars and buttons has ended, so that each becomes
/// one undoable step: a drag or a held arrow (a key or the bar's own arrow) when it is let go, a
/// button's click once its handler has run, wheel turns once they pause. A bar's value is
/// final only after its release is handled, so a release is told from the event loop.
class HandEdits : public QObject {
    Q_OBJECT
public:
    static constexpr int kWheelPauseMs = 600;

    HandEdits(QWidget& panel, std::function<void()> ended);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_ended;
    QTimer m_end;
};

}  // namespace pomelux
