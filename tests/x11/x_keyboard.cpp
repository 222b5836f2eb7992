/*
 * Sends key events by keysym name and sets auto-repeat and Num Lock, each call ending in XSync so
 * that the server has processed it before returning.
 */
#include "x11/x_keyboard.h"

// Xlib's macros (None, Bool, Status) would clash with Qt and GoogleTest: only this file sees them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pomelux::test {

XKeyboard::XKeyboard(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}

XKeyboard::~XKeyboard()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XKeyboard::press(const char* keysym) { key(keysym, true); }

void XKeyboard::release(const char* keysym) { key(keysym, false); }

void XKeyboard::key(const char* keysym, bool down)
{
    // Only the key is looked up, not its shift level: "A" presses the same key as "a", so the
    // caller holds Shift_L itself.
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
    XSync(m_display, False);
}

void XKeyboard::setAutoRepeat(unsigned delayMs, unsigned intervalMs)
{
    XAutoRepeatOn(m_display);
    XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, delayMs, intervalMs);
    XSync(m_display, False);
}

void XKeyboard::lockNumLock()
{
    // The keymap decides which modifier bit Num Lock has; passing it as both mask and values sets
    // that bit and leaves Caps Lock alone.
    const unsigned mask = XkbKeysymToModifiers(m_display, XK_Num_Lock);
    XkbLockModifiers(m_display, XkbUseCoreKbd, mask, mask);
    XSync(m_display, False);
}

void XKeyboard::unlockNumLock()
{
    XkbLockModifiers(m_display, XkbUseCoreKbd, XkbKeysymToModifiers(m_display, XK_Num_Lock), 0);
    XSync(m_display, False);
}

}  // namespace pomelux::test
