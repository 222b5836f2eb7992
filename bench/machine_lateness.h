#pragma once

// What the benchmarks share: how late the machine alone makes a wait, the load it was under, and
// the figures of a spread.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::bench {

inline double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// Sleeps to chained steady-clock deadlines in a thread of its own while a benchmark runs,
/// doing nothing else. Its lateness is what the machine alone (scheduler, a virtual machine's
/// host) adds to any wait: nothing timed on the machine can do better.
class SleepProbe {
public:
    SleepProbe() : m_thread([this] { run(); }) {}
    ~SleepProbe() { stop(); }

    /// Ends the probe; returns each wait's lateness in ms.
    std::vector<double> stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_lateness;
    }
    /// CPU seconds the probe's thread used, to take out of the process's figure.
    double cpuSeconds() const { return m_cpuSeconds; }

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        constexpr int kWaitsMs[] = {100, 40, 10, 130, 20, 65};
        auto deadline = Clock::now();
        for (std::size_t i = 0; !m_stop; ++i) {
            deadline += std::chrono::milliseconds(kWaitsMs[i % std::size(kWaitsMs)]);
            std::this_thread::sleep_until(deadline);
            m_lateness.push_back(std::chrono::duration<double, std::milli>(Clock::now() - deadline).count());
        }
        m_cpuSeconds = threadCpuSeconds();
    }

    std::atomic<bool> m_stop{false};
    std::vector<double> m_lateness;
    double m_cpuSeconds = 0;
    std::thread m_thread;
};

/// One busy loop per core, for as long as it lives: the machine as busy as it gets.
class BusyCores {
public:
    BusyCores()
    {
        for (unsigned i = 0; i < std::max(1U, std::thread::hardware_concurrency()); ++i)
            m_threads.emplace_back([this] {
                volatile std::uint64_t spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyCores()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

enum class Load { Quiet, Busy };

inline const char* nameOf(Load load) { return load == Load::Busy ? "every core busy" : "quiet"; }

/// What the JACK benchmarks run: `bench [count] [quiet|busy] [period ...]`, every load and
/// `periods` when none is named.
struct JackRuns {
    int count;
    std::vector<int> periods;
    std::vector<Load> loads;

    JackRuns(int argc, char** argv, int defaultCount, std::vector<int> defaultPeriods)
        : count(argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultCount)
    {
        for (int i = 2; i < argc; ++i) {
            const std::string word = argv[i];
            if (word == "quiet" || word == "busy")
                loads.push_back(word == "busy" ? Load::Busy : Load::Quiet);
            else
                periods.push_back(std::atoi(argv[i]));
        }
        if (periods.empty())
            periods = std::move(defaultPeriods);
        if (loads.empty())
            loads = {Load::Quiet, Load::Busy};
    }
};

/// Other programs busy on the machine make every figure worse, the machine-alone ones included.
inline void printLoad()
{
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("  load average of the last minute at the end %.2f on %u cores\n", load[0],
                    std::thread::hardware_concurrency());
}

/// The value at fraction `p` of the sorted values; 0 for none.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

}  // namespace pomelux::bench
