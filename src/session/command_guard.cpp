#include "session/command_guard.h"

#include "util/scoped_count.h"

namespace pomelux {

void CommandGuard::run(const std::function<void()>& body, std::string_view failureText)
{
    // Still under way while its box is up: a poll from the box's event loop would report too.
    const ScopedCount underWay(m_runningCommands);
    try {
        body();
    } catch (const std::exception& error) {
        m_errors.reportError(error, failureText);
    }
}

void CommandGuard::report(const std::exception& error, std::string_view text)
{
    const ScopedCount underWay(m_runningCommands);
    m_errors.reportError(error, text);
}

}  // namespace pomelux
