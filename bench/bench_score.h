#pragma once

#include "ui/main_window.h"
#include "ui/slots_panel.h"

#include <QAbstractButton>

#include <sys/resource.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace pomelux::bench {

// The benchmarks' read-aloud: ten syllables of varied lengths and gaps, about 1.7 s and 70
// messages a pass.
constexpr int kLengths[10] = {8, 26, 12, 20, 16, 10, 24, 14, 18, 22};
constexpr int kGaps[10] = {0, 4, 2, 0, 3, 1, 0, 2, 4, 0};
constexpr const char* kKana[10] = {"Button6", "Button11", "Button39", "Button1", "Button16",
                                   "Button31", "Button21", "Button26", "Button36", "Button44"};
constexpr std::size_t kMessagesPerPass = 10 * 7;

/// Presses the ten kana and sets each slot's length, gap and pitch, as a user would.
inline void enterBenchScore(MainWindow& window)
{
    for (const char* kana : kKana)
        window.findChild<QAbstractButton*>(kana)->click();
    for (int k = 1; k <= 10; ++k) {
        window.slotControls().setLength(k, kLengths[k - 1]);
        window.slotControls().setGap(k, kGaps[k - 1]);
        window.slotControls().setPitch(k, 14 + k);
    }
}

/// The process's CPU time so far, user and system.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// The process's resident memory now.
inline double rssMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

}  // namespace pomelux::bench
