#pragma once

#include <string>

struct _XDisplay;

namespace pomelux::test {

/// What a desktop tells the programs on its screen, played on a connection of its own: the work
/// area (_NET_WORKAREA), the screen less its panels. The X server forgets it once the last client
/// has gone, so the object lives as long as the test needs it.
class XDesktop {
public:
    explicit XDesktop(const std::string& display);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool connected() const { return m_display != nullptr; }
    /// As a panel across the screen's top or bottom leaves it.
    void setWorkArea(int x, int y, int width, int height);

private:
    _XDisplay* m_display = nullptr;
};

}  // namespace pomelux::test
