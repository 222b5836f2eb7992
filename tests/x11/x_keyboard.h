#pragma once

#include <string>

struct _XDisplay;

namespace pomelux::test {

/// The keyboard of an X display driven through XTest on a connection of its own: the key events
/// reach the program through the X server as a user's typing would, auto-repeat included.
class XKeyboard {
public:
    explicit XKeyboard(const std::string& display);
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool connected() const { return m_display != nullptr; }

    /// Presses or releases the key that types `keysym` ("z", "space", "KP_3").
    void press(const char* keysym);
    void release(const char* keysym);
    /// A held key repeats after `delayMs`, every `intervalMs`.
    void setAutoRepeat(unsigned delayMs, unsigned intervalMs);
    /// Num Lock on, so that the keypad types digits; off, so that it moves the cursor.
    void lockNumLock();
    void unlockNumLock();

private:
    void key(const char* keysym, bool down);

    _XDisplay* m_display = nullptr;
};

}  // namespace pomelux::test
