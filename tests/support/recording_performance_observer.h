/*
 * Turns the callbacks of a performance into text that a test can compare. Each callback hands its
 * wording to log(), which stamps it with the injected clock and appends it, so reports keeps the
 * order of the calls.
 */
#pragma once

#include "perform/performance_observer.h"

#include <functional>
#include <string>
#include <vector>

namespace pomelux::test {

/// Logs every report as "syllable 3", "phrase 2 record 0" or "end", each with the time it came.
class RecordingPerformanceObserver : public PerformanceObserver {
public:
    struct Report {
        double time;
        std::string what;
        bool operator==(const Report&) const = default;
    };

    // Without a clock each report is stamped 0.0, which suits tests that look at order alone.
    explicit RecordingPerformanceObserver(std::function<double()> clock = [] { return 0.0; })
        : m_clock(std::move(clock))
    {
    }

    void syllableSung(int slot) override { log("syllable " + std::to_string(slot)); }
    void phraseSyllableSung(int phrase, int record) override
    {
        log("phrase " + std::to_string(phrase) + " record " + std::to_string(record));
    }
    void performanceEnded() override { log("end"); }

    /// The reports without their times.
    std::vector<std::string> whats() const
    {
        std::vector<std::string> texts;
        for (const Report& report : reports)
            texts.push_back(report.what);
        return texts;
    }

    std::vector<Report> reports;

private:
    // The clock is read when the report arrives, so a time is that of the call.
    void log(std::string what) { reports.push_back({m_clock(), std::move(what)}); }

    std::function<double()> m_clock;
};

}  // namespace pomelux::test
