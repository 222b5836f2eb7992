/*
 * Filters the events of every slider under a panel and feeds their ends into one shared
 * single-shot timer, whose timeout runs the callback. Button clicks run it directly.
 */
#include "ui/hand_edits.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QKeyEvent>
#include <QWidget>

namespace pomelux {

HandEdits::HandEdits(QWidget& panel, std::function<void()> ended) : QObject(&panel), m_ended(std::move(ended))
{
    m_end.setSingleShot(true);
    connect(&m_end, &QTimer::timeout, this, [this] { m_ended(); });
    for (QAbstractSlider* bar : panel.findChildren<QAbstractSlider*>())
        bar->installEventFilter(this);
    // Connected after the panel's own handlers, so it runs once they have.
    for (QAbstractButton* button : panel.findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, [this] {
            // Drops an end still pending from a wheel turn, which this call already covers;
            // otherwise the callback would run again up to 600 ms later.
            m_end.stop();
            m_ended();
        });
}

bool HandEdits::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        m_end.start(0);
        break;
    case QEvent::KeyRelease:
        // A held key can send auto-repeat releases as well; only the real one ends the move.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            m_end.start(0);
        break;
    case QEvent::Wheel:
        m_end.start(kWheelPauseMs);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pomelux
