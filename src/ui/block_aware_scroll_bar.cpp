/*
 * Filters the events of the window that holds the bar and cancels the repeat action when that
 * window becomes blocked.
 */
#include "ui/block_aware_scroll_bar.h"

#include <QEvent>

namespace pomelux {

BlockAwareScrollBar::BlockAwareScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
    watchWindow();
}

bool BlockAwareScrollBar::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QScrollBar::event(event);
}

// Only a top-level window learns that a modal box blocks it.
bool BlockAwareScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowBlocked)
        setRepeatAction(SliderNoAction);
    return QScrollBar::eventFilter(watched, event);
}

void BlockAwareScrollBar::watchWindow()
{
    // The guarded pointer is null before the first call and after the old window's destruction.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window();
    // A bar without a parent is its own window and needs no filter.
    if (m_window != this)
        m_window->installEventFilter(this);
}

}  // namespace pomelux
