#include "ui/piano_key_filter.h"

#include "piano/key_codes.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

namespace pomelux {

// The core names the piano's keys by Qt's codes without including Qt.
static_assert(keys::kSpace == Qt::Key_Space);
static_assert(keys::k1 == Qt::Key_1 && keys::k2 == Qt::Key_2 && keys::k3 == Qt::Key_3 && keys::k4 == Qt::Key_4 &&
              keys::k5 == Qt::Key_5);
static_assert(keys::kZ == Qt::Key_Z && keys::kS == Qt::Key_S && keys::kX == Qt::Key_X && keys::kD == Qt::Key_D &&
              keys::kC == Qt::Key_C && keys::kV == Qt::Key_V && keys::kG == Qt::Key_G && keys::kB == Qt::Key_B &&
              keys::kH == Qt::Key_H && keys::kN == Qt::Key_N && keys::kJ == Qt::Key_J && keys::kM == Qt::Key_M &&
              keys::kK == Qt::Key_K);

namespace {

// Held down, these make a key a command or a mnemonic. Shift only chooses a letter's case.
constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The command modifiers' own keys: whether their press carries their modifier depends on the
// platform.
constexpr std::array kCommandModifierKeys = {Qt::Key_Control, Qt::Key_Alt,     Qt::Key_AltGr,   Qt::Key_Meta,
                                             Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_Hyper_L, Qt::Key_Hyper_R};

// The lock keys change what other keys type. Tools that type a keypad digit (xdotool, remote
// desktops, on-screen keyboards) press and release Num Lock around it, which would otherwise
// send a program change of its own on each side of the digit.
constexpr std::array kLockKeys = {Qt::Key_NumLock, Qt::Key_CapsLock, Qt::Key_ScrollLock};

bool isCommand(const QKeyEvent& key)
{
    return (key.modifiers() & kCommandModifiers) ||
           std::find(kCommandModifierKeys.begin(), kCommandModifierKeys.end(), key.key()) != kCommandModifierKeys.end();
}

bool isLock(const QKeyEvent& key) { return std::find(kLockKeys.begin(), kLockKeys.end(), key.key()) != kLockKeys.end(); }

// A keypad key comes up as what the lock state says then: KP_3 pressed with Num Lock on may come
// up as KP_Next once it is off. The window system's scan code names the key itself; events made
// by Qt (tests, input methods) carry none, and then the key code does.
qint64 physicalKey(const QKeyEvent& key)
{
    constexpr qint64 kScanned = qint64{1} << 32;
    return key.nativeScanCode() != 0 ? kScanned | key.nativeScanCode() : key.key();
}

// Qt asks the same of a control to decide whether an input method composes text there: every
// editable line, text edit, combo box or spin box says yes, and read-only text says so.
bool typesText(QObject* control)
{
    if (!control)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImReadOnly);
    QCoreApplication::sendEvent(control, &query);
    return query.value(Qt::ImEnabled).toBool() && !query.value(Qt::ImReadOnly).toBool();
}

}  // namespace

PianoKeyFilter::PianoKeyFilter(QWidget& window) : m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

PianoKeyFilter::~PianoKeyFilter() { QCoreApplication::instance()->removeEventFilter(this); }

bool PianoKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Every key event of the window system reaches the window's QWindow once, before the
        // focused control and before each parent it may be passed on to.
        if (watched == m_window.windowHandle())
            pressed(*static_cast<QKeyEvent*>(event));
        break;
    case QEvent::KeyRelease:
        if (watched->isWindowType())
            released(*static_cast<QKeyEvent*>(event), watched == m_window.windowHandle());
        break;
    case QEvent::WindowDeactivate:
        if (watched == &m_window) {
            m_held.clear();
            emit keyboardLost();
        }
        break;
    default:
        break;
    }
    return false;
}

bool PianoKeyFilter::isThePianos(const QKeyEvent& key) const
{
    // An open popup takes the window's keys; a menu bar has the focus while it is highlighted.
    if (isCommand(key) || isLock(key) || QApplication::activePopupWidget())
        return false;
    QObject* receiver = m_window.windowHandle()->focusObject();
    return !qobject_cast<QMenuBar*>(receiver) && !typesText(receiver);
}

void PianoKeyFilter::pressed(const QKeyEvent& key)
{
    if (!isThePianos(key))
        return;
    if (!key.isAutoRepeat())
        m_held.insert(physicalKey(key), key.key());
    emit keyPressed(key.key(), key.isAutoRepeat());
}

void PianoKeyFilter::released(const QKeyEvent& key, bool inTheWindow)
{
    const auto held = m_held.constFind(physicalKey(key));
    if (held == m_held.cend())
        return;
    const int pressedAs = *held;
    if (!key.isAutoRepeat())
        m_held.erase(held);
    // Wherever the release lands, it ends the note its press started.
    if (inTheWindow && isThePianos(key))
        emit keyReleased(pressedAs, key.isAutoRepeat());
    else
        emit keyReleasedElsewhere(pressedAs, key.isAutoRepeat());
}

}  // namespace pomelux
