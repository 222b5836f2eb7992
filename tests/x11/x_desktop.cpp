#include "x11/x_desktop.h"

// Xlib's macros (None, Bool, Status) would clash with Qt and GoogleTest: only this file sees them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pomelux::test {

XDesktop::XDesktop(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}

XDesktop::~XDesktop()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XDesktop::setWorkArea(int x, int y, int width, int height)
{
    if (!m_display)
        return;
    // Format 32 properties are handed over as longs, whatever their size on the wire.
    const long area[] = {x, y, width, height};
    const Atom workArea = XInternAtom(m_display, "_NET_WORKAREA", False);
    XChangeProperty(m_display, DefaultRootWindow(m_display), workArea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
    XSync(m_display, False);
}

}  // namespace pomelux::test
