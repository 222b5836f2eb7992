#pragma once

#include "perform/loop_locks.h"

#include <QPointer>
#include <QVector>

class QAbstractButton;
class QWidget;

namespace pomelux {

/// Disables the buttons a running loop locks for as long as it lives, and enables them again
/// however the loop ends.
class LoopLock {
public:
    LoopLock(QWidget& window, Loop loop);
    ~LoopLock();
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    QVector<QPointer<QAbstractButton>> m_buttons;
};

}  // namespace pomelux
