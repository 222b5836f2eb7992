/*
 * Checks a worker that runs jobs on a thread of its own and stops waiting for one that hangs.
 * call() returns the job's result, or nullopt once it gives up, and from then on the worker is
 * stuck and refuses calls until that job ends. finish() differs in that its task stays queued
 * behind the stuck job. An abandoned job runs on after its call has returned, so whatever it
 * refers to must outlive it; the tests let such jobs go and wait for a sign of their end.
 */
#include "devices/timed_worker.h"

#include "support/hang_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

namespace pomelux::test {
namespace {

using namespace std::chrono_literals;

// The worker's first argument bounds how long a job may show no sign of running, the second how
// long it may take altogether. Jobs meant to look alive sleep in quarters of this, 50 ms.
constexpr auto kTimeout = 200ms;
constexpr auto kLimit = 10s;

// A job that blocks until the test lets it go, like a call into a server that hangs.
class Gate {
public:
    void open() { m_open.set_value(); }
    void wait() { m_opened.wait(); }

private:
    // Can be opened only once, as a second set_value() throws. It must stay above `m_opened`,
    // which is initialised from it.
    std::promise<void> m_open;
    std::shared_future<void> m_opened = m_open.get_future().share();
};

// Returns after ten seconds even if `done` never held, so a caller has to check the outcome
// itself.
void waitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
}

TEST(TimedWorker, ReturnsWhatAJobInTimeReturns)
{
    TimedWorker worker(10s, kLimit);
    EXPECT_EQ(worker.call<int>([] { return 42; }), 42);
    EXPECT_EQ(worker.call<std::string>([] { return std::string("again"); }), "again");
    EXPECT_FALSE(worker.stuck());
}

TEST(TimedWorker, GivesUpOnAStuckJobRefusesOthersMeanwhileAndHandsItsResultToLate)
{
    TimedWorker worker(kTimeout, kLimit);
    Gate gate;
    // Atomic because the late handler runs while this thread is already polling the value.
    std::atomic<int> late{0};
    {
        HangGuard guard("a call on a stuck job");
        EXPECT_EQ(worker.call<int>([&] { gate.wait(); return 7; }, [&](int& result) { late = result; }),
                  std::nullopt);
    }
    EXPECT_TRUE(worker.stuck());

    std::atomic<bool> refusedRan{false};
    EXPECT_EQ(worker.call<int>([&] { refusedRan = true; return 1; }), std::nullopt);

    gate.open();
    waitUntil([&] { return late == 7; });
    EXPECT_EQ(late, 7) << "the result that came too late was not handed on";
    waitUntil([&] { return !worker.stuck(); });
    EXPECT_EQ(worker.call<int>([] { return 3; }), 3);
    // Checked after a later job has run: had the refused call been queued, its turn would have
    // come before that one.
    EXPECT_FALSE(refusedRan) << "a refused call ran all the same";
}

// A busy server answers every request of a call, only slowly: the worker runs at each answer.
void answerSlowly(std::chrono::milliseconds total)
{
    for (auto waited = 0ms; waited < total; waited += kTimeout / 4)
        std::this_thread::sleep_for(kTimeout / 4);
}

TEST(TimedWorker, WaitsForASlowJobThatKeepsRunningAndForWhatIsQueuedBehindIt)
{
    TimedWorker worker(kTimeout, kLimit);
    std::atomic<bool> started{false};
    std::optional<int> slow;
    std::thread caller([&] {
        slow = worker.call<int>([&] {
            started = true;
            answerSlowly(4 * kTimeout);
            return 1;
        });
    });
    // Makes sure the slow job has begun, so that the next call really queues behind it.
    waitUntil([&] { return started.load(); });
    EXPECT_EQ(worker.call<int>([] { return 2; }), 2) << "a call queued behind a slow one was given up";
    caller.join();
    EXPECT_EQ(slow, 1) << "a slow job that kept running was given up";
    EXPECT_TRUE(worker.finish([] { answerSlowly(4 * kTimeout); }));
    EXPECT_FALSE(worker.stuck());
}

TEST(TimedWorker, GivesUpOnAJobThatKeepsRunningPastTheLimit)
{
    // The job wakes every 50 ms and never looks hung, so only the limit of 600 ms can end the
    // wait.
    TimedWorker worker(kTimeout, 3 * kTimeout);
    std::atomic<bool> stop{false};
    {
        HangGuard guard("a call past its limit");
        EXPECT_EQ(worker.call<int>([&] {
            while (!stop)
                std::this_thread::sleep_for(kTimeout / 4);
            return 0;
        }),
                  std::nullopt);
    }
    EXPECT_TRUE(worker.stuck());
    stop = true;
    waitUntil([&] { return !worker.stuck(); });
    EXPECT_FALSE(worker.stuck());
}

TEST(TimedWorker, FinishWaitsForItsTaskButNotBehindAStuckOne)
{
    TimedWorker worker(10s, kLimit);
    bool ran = false;
    EXPECT_TRUE(worker.finish([&] { ran = true; }));
    EXPECT_TRUE(ran);

    TimedWorker hung(kTimeout, kLimit);
    Gate gate;
    // False here means nullopt. A returned 0 would be an optional holding a value, and so true.
    EXPECT_FALSE(hung.call<int>([&] { gate.wait(); return 0; }));
    std::atomic<bool> queuedRan{false};
    {
        HangGuard guard("finish behind a stuck job", 2s);
        EXPECT_FALSE(hung.finish([&] { queuedRan = true; }));
    }
    EXPECT_FALSE(queuedRan);
    gate.open();
    waitUntil([&] { return queuedRan.load(); });
    EXPECT_TRUE(queuedRan) << "the task queued behind the stuck job never ran";
}

TEST(TimedWorker, GoesAwayWithoutWaitingForAStuckJobWhichStillCleansUp)
{
    Gate gate;
    // Shared with the late handler by copy, since the handler runs after the worker is gone.
    auto cleaned = std::make_shared<std::atomic<bool>>(false);
    {
        // Declared before the worker and so destroyed after it, which puts the worker's destructor
        // under the guard's watch too.
        HangGuard guard("destroying a worker with a stuck job", 2s);
        TimedWorker worker(kTimeout, kLimit);
        EXPECT_FALSE(worker.call<int>([&] { gate.wait(); return 0; }, [cleaned](int&) { *cleaned = true; }));
    }
    gate.open();
    waitUntil([&] { return cleaned->load(); });
    EXPECT_TRUE(*cleaned);
}

}  // namespace
}  // namespace pomelux::test
