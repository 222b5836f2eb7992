#pragma once

#include "timing/pacer.h"

#include <functional>
#include <map>
#include <vector>

namespace pomelux::test {

/// A pacer on a virtual clock: waits advance time at once, and a test can run its own actions
/// at numbered event-processing points ("press 停止 at the third point").
class VirtualPacer : public Pacer {
public:
    void wait(int milliseconds) override;
    void processEvents() override;
    void beginPerformance() override { ++m_openPerformances; }
    void endPerformance() override { --m_openPerformances; }

    /// Runs `action` at event-processing point `point` (1 is the first point reached).
    void at(int point, std::function<void()> action) { m_actions[point] = std::move(action); }
    /// Runs `action` at every point, after any numbered action.
    void atEveryPoint(std::function<void(int point)> action) { m_everyPoint = std::move(action); }
    /// Runs `action` in every wait, as a real wait runs window events while its deadline is far.
    void inEveryWait(std::function<void()> action) { m_inEveryWait = std::move(action); }

    double now() const { return m_nowMs; }
    int points() const { return m_points; }
    const std::vector<int>& waits() const { return m_waits; }
    /// Performances begun and not yet ended.
    int openPerformances() const { return m_openPerformances; }

private:
    double m_nowMs = 0;
    int m_points = 0;
    int m_openPerformances = 0;
    std::vector<int> m_waits;
    std::map<int, std::function<void()>> m_actions;
    std::function<void(int)> m_everyPoint;
    std::function<void()> m_inEveryWait;
};

}  // namespace pomelux::test
