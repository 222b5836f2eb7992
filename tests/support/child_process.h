#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pomelux::test {

/// Starts `args` (the program's full path first) with its input from /dev/null and its output
/// into the file `logPath`, never into the test's own output; the child dies with the test, also
/// when the test crashes. `environment` replaces the test's own when given; either way the child's
/// XDG_CONFIG_HOME is the running test's settings folder (currentConfigHome). Throws
/// std::runtime_error when the program cannot start.
pid_t startChild(std::vector<std::string> args, const std::string& logPath,
                 std::vector<std::string> environment = {});

/// Ends a child started by startChild: SIGTERM (after SIGCONT, so a paused one sees it), then
/// SIGKILL if it is still there after `grace`; it is reaped either way.
void stopChild(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5));

}  // namespace pomelux::test
