#include "support/child_process.h"

#include "support/fresh_config_home.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pomelux::test {

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& string : strings)
        result.push_back(string.data());
    result.push_back(nullptr);
    return result;
}

std::runtime_error failure(const std::string& what, int error)
{
    return std::runtime_error(what + ": " + std::strerror(error));
}

}  // namespace

pid_t startChild(std::vector<std::string> args, const std::string& logPath, std::vector<std::string> environment)
{
    // Everything the child needs is made before fork: between fork and exec only
    // async-signal-safe calls are allowed, and a test process already runs threads.
    if (environment.empty())
        for (char** entry = environ; *entry; ++entry)
            environment.emplace_back(*entry);
    // The child keeps its settings in the running test's own folder, whatever it was given.
    if (currentConfigHome().empty())
        throw std::logic_error("the test's main must call useFreshConfigHome before a child is started");
    const std::string configKey = "XDG_CONFIG_HOME=";
    std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(configKey); });
    environment.push_back(configKey + currentConfigHome());
    const std::vector<char*> argv = pointers(args);
    const std::vector<char*> envp = pointers(environment);

    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0)
        throw failure("cannot create " + logPath, errno);
    int execFailed[2];
    if (::pipe2(execFailed, O_CLOEXEC) != 0) {
        ::close(log);
        throw failure("pipe2", errno);
    }
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        // Nothing of this process but the log reaches the child (the pipe closes on exec too):
        // ctest reads the test's output until every holder has closed it.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] auto written = ::write(execFailed[1], &error, sizeof error);
        ::_exit(127);
    }
    const int forkError = errno;
    ::close(log);
    ::close(execFailed[1]);
    if (pid < 0) {
        ::close(execFailed[0]);
        throw failure("fork", forkError);
    }
    int execError = 0;
    const auto got = ::read(execFailed[0], &execError, sizeof execError);
    ::close(execFailed[0]);
    if (got == sizeof execError) {
        ::waitpid(pid, nullptr, 0);
        throw failure("cannot run " + args.front(), execError);
    }
    return pid;
}

void stopChild(pid_t pid, std::chrono::milliseconds grace)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGCONT);
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace pomelux::test
