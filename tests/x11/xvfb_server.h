#pragma once

#include <string>
#include <sys/types.h>

namespace pomelux::test {

/// An Xvfb of the test's own on a display the server picks itself, stopped with the object.
class XvfbServer {
public:
    /// `screen` as Xvfb takes it: width x height x depth.
    explicit XvfbServer(const char* screen = "1280x1024x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// False when no Xvfb is installed; then nothing was started.
    bool installed() const { return m_installed; }
    /// ":12" once the server accepts connections; empty when it did not start.
    const std::string& display() const { return m_display; }
    /// Why the server did not start, for the test's message.
    const std::string& error() const { return m_error; }

private:
    pid_t m_pid = -1;
    bool m_installed = true;
    std::string m_display;
    std::string m_error;
};

}  // namespace pomelux::test
