#pragma once

#include <string>

struct _XDisplay;

namespace pomelux::test {

/// The pointer of an X display driven through XTest on a connection of its own, as a user's
/// mouse would: the events reach the program through the X server like real input.
class XPointer {
public:
    explicit XPointer(const std::string& display);
    ~XPointer();
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    bool connected() const { return m_display != nullptr; }

    /// Moves the pointer to (x, y) of the X window `window`.
    void moveTo(unsigned long window, int x, int y);
    /// Presses and releases the left button where the pointer is, without moving it.
    void click();
    /// One notch of the wheel towards the user, where the pointer is.
    void wheelDown();

private:
    _XDisplay* m_display = nullptr;
};

}  // namespace pomelux::test
