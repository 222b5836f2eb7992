#include "ui/piano_key_filter.h"

#include "ui/widgets.h"

#include <QApplication>

#include "piano/key_codes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace pomelux {

// The core names the piano's keys by Qt's codes without including Qt.
static_assert(keys::kSpace == Qt::Key_Space);
static_assert(keys::k1 == Qt::Key_1 && keys::k2 == Qt::Key_2 && keys::k3 == Qt::Key_3 && keys::k4 == Qt::Key_4 &&
              keys::k5 == Qt::Key_5);
static_assert(keys::kZ == Qt::Key_Z && keys::kS == Qt::Key_S && keys::kX == Qt::Key_X && keys::kD == Qt::Key_D &&
              keys::kC == Qt::Key_C && keys::kV == Qt::Key_V && keys::kG == Qt::Key_G && keys::kB == Qt::Key_B &&
              keys::kH == Qt::Key_H && keys::kN == Qt::Key_N && keys::kJ == Qt::Key_J && keys::kM == Qt::Key_M &&
              keys::kK == Qt::Key_K);

PianoKeyFilter::PianoKeyFilter(QWidget& window) : m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

PianoKeyFilter::~PianoKeyFilter() { QCoreApplication::instance()->removeEventFilter(this); }

bool PianoKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Every key event of the window system reaches the window's QWindow once, before the
        // focused control and before each parent it may be passed on to.
        if (watched == m_window.windowHandle()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QWidget* focused = QApplication::focusWidget();
            if (event->type() == QEvent::KeyPress) {
                if (focused && focused->property(kKeysNotForThePiano).toBool())
                    m_writing.insert(key->key());
                else
                    emit keyPressed(key->key(), key->isAutoRepeat());
            } else if (!m_writing.remove(key->key())) {
                // Any other release goes on, wherever the focus is now: it may end a note.
                emit keyReleased(key->key(), key->isAutoRepeat());
            }
        } else if (event->type() == QEvent::KeyRelease && watched->isWindowType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            emit keyReleasedElsewhere(key->key(), key->isAutoRepeat());
        }
        break;
    case QEvent::WindowDeactivate:
        if (watched == &m_window)
            emit keyboardLost();
        break;
    default:
        break;
    }
    return false;
}

}  // namespace pomelux
