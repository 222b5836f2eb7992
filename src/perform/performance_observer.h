#pragma once

namespace pomelux {

/// Told where a performance is, at the moments the loop already acts on; does nothing by default.
/// Called on the loop's thread between its sends: an implementation must return at once and
/// must not pump events or send anything.
class PerformanceObserver {
public:
    virtual ~PerformanceObserver() = default;
    /// The lyric of slot k (1..10) of the Score has just been sent by the read-aloud.
    virtual void syllableSung(int /*slot*/) {}
    /// The lyric of record r (0..9) of bank phrase k (1..10) has just been sent by continuous reading.
    virtual void phraseSyllableSung(int /*phrase*/, int /*record*/) {}
    /// The performance has ended, however it ended (finished, stopped, failed).
    virtual void performanceEnded() {}
};

/// Reports `performanceEnded` when it goes out of scope, also when the loop throws.
class PerformanceEndReport {
public:
    explicit PerformanceEndReport(PerformanceObserver& observer) : m_observer(observer) {}
    ~PerformanceEndReport() { m_observer.performanceEnded(); }
    PerformanceEndReport(const PerformanceEndReport&) = delete;
    PerformanceEndReport& operator=(const PerformanceEndReport&) = delete;

private:
    PerformanceObserver& m_observer;
};

}  // namespace pomelux
