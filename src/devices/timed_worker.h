#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace pomelux {

/// Runs calls that may block for ever (a hung server) on a thread of its own, and lets the
/// caller give up on them. The caller gives up when the worker has not run for a whole time-out:
/// it waits for an answer that does not come. A worker that keeps running is getting answers (a
/// busy server answers slowly, but it answers) and is waited for, up to the limit. A call given
/// up on still runs to its end; while one does, later calls are refused at once instead of
/// queueing behind it.
class TimedWorker {
public:
    /// `timeout`: how long the worker may go without running; `limit`: the longest wait for any call.
    TimedWorker(std::chrono::milliseconds timeout, std::chrono::milliseconds limit);
    /// Waits for nothing that is stuck: a thread still in a call is left to finish on its own.
    ~TimedWorker();

    TimedWorker(const TimedWorker&) = delete;
    TimedWorker& operator=(const TimedWorker&) = delete;

    /// Runs `job` on the worker and returns its result if it ends before the caller gives up;
    /// nullopt if it does not, or at once if a call given up on still runs. A result that comes after
    /// its caller gave up goes to `late`, on the worker's thread, so it can clean up.
    template <typename Result>
    std::optional<Result> call(std::function<Result()> job, std::function<void(Result&)> late = {});

    /// Runs `task` on the worker after what is queued, and waits for it as for a call, unless a
    /// call given up on still runs. True when it ended within the wait.
    bool finish(std::function<void()> task);

    /// True while a call or task that its caller gave up on still runs or waits to.
    bool stuck() const;

    std::chrono::milliseconds timeout() const { return m_timeout; }

private:
    struct Queue {
        std::atomic<int> thread{0};  // the worker's thread id, for the system's count of its runs
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::function<void()>> tasks;
        bool running = false;
        bool stopping = false;
        int overdue = 0;  // tasks given up on that have not ended
    };
    // The fate of one task, shared by the waiting caller and the worker.
    struct Ticket {
        bool done = false;
        bool abandoned = false;
    };

    static void work(std::shared_ptr<Queue> queue);
    // Queues `task`; false, and nothing queued, when `refuseIfStuck` and something is stuck.
    bool enqueue(std::function<void()> task, bool refuseIfStuck);
    // Waits for the ticket while the worker runs; on giving up, marks it so its task counts as overdue.
    bool await(const std::shared_ptr<Ticket>& ticket);
    // How often the worker's thread has been given a processor; nothing where the system does not say.
    std::optional<std::uint64_t> workerRuns() const;
    // Ends a task's ticket on the worker; true when its caller still waits for it.
    static bool settle(Queue& queue, Ticket& ticket);

    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<Queue> m_queue = std::make_shared<Queue>();
    std::thread m_thread;
};

template <typename Result>
std::optional<Result> TimedWorker::call(std::function<Result()> job, std::function<void(Result&)> late)
{
    auto ticket = std::make_shared<Ticket>();
    auto result = std::make_shared<std::optional<Result>>();
    auto queue = m_queue;
    const bool queued = enqueue([ticket, result, queue, job = std::move(job), late = std::move(late)] {
        Result value = job();
        // The result is handed over under the lock that settles the ticket, so that the caller
        // either sees it or has given up and left it to `late`, never both.
        std::unique_lock lock(queue->mutex);
        if (!ticket->abandoned)
            *result = std::move(value);
        const bool wanted = settle(*queue, *ticket);
        lock.unlock();
        queue->changed.notify_all();
        if (!wanted && late)
            late(value);
    }, true);
    if (!queued || !await(ticket))
        return std::nullopt;
    std::lock_guard lock(queue->mutex);
    return std::move(*result);
}

}  // namespace pomelux
