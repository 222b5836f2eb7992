#pragma once

#include <exception>
#include <functional>
#include <string_view>

namespace pomelux {

/// Where a command that failed says so: the user sees the command's failure text.
class ErrorReporter {
public:
    static constexpr std::string_view kDefaultText = "エラー！";

    virtual ~ErrorReporter() = default;
    /// Shows `text` for a failure whose cause is `error`.
    virtual void reportError(const std::exception& error, std::string_view text) = 0;
    /// Shows "エラー！", the text of every command without one of its own.
    void reportError(const std::exception& error) { reportError(error, kDefaultText); }
};

/// Runs each command as one guarded block: a failure is reported once and abandons the rest,
/// leaving what was done in place. Knows whether a command is under way, which the port search
/// asks before it runs.
class CommandGuard {
public:
    explicit CommandGuard(ErrorReporter& errors) : m_errors(errors) {}
    CommandGuard(const CommandGuard&) = delete;
    CommandGuard& operator=(const CommandGuard&) = delete;

    void run(const std::function<void()>& body, std::string_view failureText = ErrorReporter::kDefaultText);
    /// Reports a failure found outside a command's body, as the body's own would be.
    void report(const std::exception& error, std::string_view text = ErrorReporter::kDefaultText);
    /// Whether a guarded block is under way now (a wait inside one lets timers run).
    bool commandRunning() const { return m_runningCommands > 0; }

private:
    ErrorReporter& m_errors;
    int m_runningCommands = 0;
};

}  // namespace pomelux
