#include "x11/x_pointer.h"

// Xlib's macros (None, Bool, Status) would clash with Qt and GoogleTest: only this file sees them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pomelux::test {

XPointer::XPointer(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}

XPointer::~XPointer()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XPointer::moveTo(unsigned long window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), rootX, rootY, CurrentTime);
    XSync(m_display, False);
}

void XPointer::click()
{
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    XSync(m_display, False);
}

void XPointer::wheelDown()
{
    // X reports the wheel as the buttons 4 (up) and 5 (down).
    XTestFakeButtonEvent(m_display, Button5, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button5, False, CurrentTime);
    XSync(m_display, False);
}

}  // namespace pomelux::test
