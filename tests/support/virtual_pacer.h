#pragma once

#include "timing/pacer.h"
#include "timing/timeline.h"

#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace pomelux::test {

/// A pacer on a virtual clock: waits advance time at once, on the program's own chained
/// timeline, and a test can run its own actions at numbered event-processing points ("press 停止
/// at the third point"), which may take time of their own.
class VirtualPacer : public Pacer {
public:
    void wait(int milliseconds) override;
    void processEvents() override;
    void beginPerformance() override;
    void endPerformance() override;
    /// The virtual clock's epoch plus now(), as the timeline says.
    Clock::time_point timelineNow() const override { return m_timeline.dueAt(m_now); }

    /// Runs `action` at event-processing point `point` (1 is the first point reached).
    void at(int point, std::function<void()> action) { m_actions[point] = std::move(action); }
    /// Runs `action` at every point, after any numbered action.
    void atEveryPoint(std::function<void(int point)> action) { m_everyPoint = std::move(action); }
    /// Runs `action` in every wait, as a real wait runs window events while its deadline is far.
    void inEveryWait(std::function<void()> action) { m_inEveryWait = std::move(action); }
    /// Lets `ms` pass, as a handler that takes real time (for an action to call).
    void spend(double ms);

    /// The virtual clock, in milliseconds from its epoch.
    double now() const { return msOf(m_now); }
    /// A time on the virtual clock, in milliseconds from its epoch.
    static double msOf(Clock::time_point at) { return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count(); }
    int points() const { return m_points; }
    const std::vector<int>& waits() const { return m_waits; }
    /// Performances begun and not yet ended.
    int openPerformances() const { return m_openPerformances; }

private:
    Clock::time_point m_now{};
    Timeline m_timeline;
    int m_points = 0;
    int m_openPerformances = 0;
    std::vector<int> m_waits;
    std::map<int, std::function<void()>> m_actions;
    std::function<void(int)> m_everyPoint;
    std::function<void()> m_inEveryWait;
};

}  // namespace pomelux::test
