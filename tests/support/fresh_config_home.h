#pragma once

#include <functional>
#include <string>

namespace pomelux::test {

/// Keeps the test process away from the user's own settings and cache: XDG_CONFIG_HOME (and
/// XDG_CACHE_HOME, in a folder of it shared by the whole process) points into a
/// temporary directory of the process's own, removed at exit, and every test gets an empty folder
/// in it (`currentConfigHome`). Call first in main, before any thread or library reads the
/// environment; `eachTest` runs with each test's folder before the test does.
void useFreshConfigHome(std::function<void(const std::string& folder)> eachTest = {});

/// The running test's settings folder: children started by startChild get it as their
/// XDG_CONFIG_HOME, so a program started twice in one test finds what it left the first time.
const std::string& currentConfigHome();

}  // namespace pomelux::test
