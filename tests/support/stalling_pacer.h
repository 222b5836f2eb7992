#pragma once

#include "timing/pacer.h"

#include <chrono>
#include <thread>

namespace pomelux::test {

/// A Pacer decorator that holds the thread for `stall` after every event-processing point, as a
/// busy machine or a slow handler holds the UI thread: the sends that follow go out that late.
class StallingPacer : public Pacer {
public:
    explicit StallingPacer(Pacer& inner) : m_inner(inner) {}

    void wait(int milliseconds) override { m_inner.wait(milliseconds); }
    void processEvents() override
    {
        m_inner.processEvents();
        if (stall > Clock::duration::zero())
            std::this_thread::sleep_for(stall);
    }
    void beginPerformance() override { m_inner.beginPerformance(); }
    void endPerformance() override { m_inner.endPerformance(); }
    Clock::time_point timelineNow() const override { return m_inner.timelineNow(); }

    Clock::duration stall{};

private:
    Pacer& m_inner;
};

}  // namespace pomelux::test
