/*
 * Gives a test run its own temporary settings folder, with a numbered subfolder for each test.
 * useFreshConfigHome() makes the root, points the XDG variables at it and appends a listener that
 * moves current() on as each test starts.
 */
#include "support/fresh_config_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace pomelux::test {

namespace {

std::string& root()
{
    static std::string path;
    return path;
}

std::string& current()
{
    static std::string path;
    return path;
}

void removeRoot() { std::filesystem::remove_all(root()); }

class FreshFolderPerTest : public ::testing::EmptyTestEventListener {
public:
    explicit FreshFolderPerTest(std::function<void(const std::string&)> eachTest) : m_eachTest(std::move(eachTest)) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        // Numbered from 1 in the order the tests start: test-1, test-2.
        current() = root() + "/test-" + std::to_string(++m_tests);
        std::filesystem::create_directory(current());
        // Runs once the folder exists, so the callback may write into it.
        if (m_eachTest)
            m_eachTest(current());
    }

private:
    std::function<void(const std::string&)> m_eachTest;
    int m_tests = 0;
};

}  // namespace

void useFreshConfigHome(std::function<void(const std::string& folder)> eachTest)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pomelux-config-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a settings folder for the tests");
    root() = pattern;
    current() = root();
    ::setenv("XDG_CONFIG_HOME", root().c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root() + "/cache").c_str(), 1);
    // Registered after root() was first used, so its string is still alive when removeRoot() runs
    // at exit.
    std::atexit(removeRoot);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolderPerTest(std::move(eachTest)));
}

const std::string& currentConfigHome() { return current(); }

}  // namespace pomelux::test
