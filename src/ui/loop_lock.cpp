/*
 * Finds a loop's buttons by object name, disables them on construction and enables them on
 * destruction.
 */
#include "ui/loop_lock.h"

#include <QAbstractButton>
#include <QWidget>

namespace pomelux {

LoopLock::LoopLock(QWidget& window, Loop loop)
{
    for (std::string_view name : lockedButtons(loop)) {
        const QString objectName = QString::fromLatin1(name.data(), static_cast<int>(name.size()));
        if (auto* button = window.findChild<QAbstractButton*>(objectName)) {
            button->setEnabled(false);
            m_buttons.append(button);
        }
    }
}

LoopLock::~LoopLock()
{
    // A button destroyed while the loop ran has left a null QPointer and is skipped.
    for (const QPointer<QAbstractButton>& button : m_buttons)
        if (button)
            button->setEnabled(true);
}

}  // namespace pomelux
