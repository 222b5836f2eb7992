#include "devices/timed_worker.h"

#include <algorithm>
#include <fstream>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace pomelux {

namespace {

using Clock = std::chrono::steady_clock;

// How many times a look at the worker is taken per time-out.
constexpr int kLooksPerTimeout = 10;

}  // namespace

TimedWorker::TimedWorker(std::chrono::milliseconds timeout, std::chrono::milliseconds limit)
    : m_timeout(timeout), m_limit(limit), m_thread(work, m_queue)
{
}

TimedWorker::~TimedWorker()
{
    bool idle = false;
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->stopping = true;
        idle = !m_queue->running && m_queue->tasks.empty();
    }
    m_queue->changed.notify_all();
    // The thread owns its share of the queue: left alone, it ends after the stuck call and what
    // was queued behind it, which may clean up after itself.
    if (idle)
        m_thread.join();
    else
        m_thread.detach();
}

void TimedWorker::work(std::shared_ptr<Queue> queue)
{
    queue->thread = static_cast<int>(::syscall(SYS_gettid));
    std::unique_lock lock(queue->mutex);
    while (true) {
        queue->changed.wait(lock, [&] { return !queue->tasks.empty() || queue->stopping; });
        if (queue->tasks.empty())
            return;
        std::function<void()> task = std::move(queue->tasks.front());
        queue->tasks.pop_front();
        queue->running = true;
        lock.unlock();
        task();
        task = nullptr;  // what it holds goes here, on the worker, not under the lock
        lock.lock();
        queue->running = false;
    }
}

bool TimedWorker::enqueue(std::function<void()> task, bool refuseIfStuck)
{
    {
        std::lock_guard lock(m_queue->mutex);
        if (refuseIfStuck && m_queue->overdue > 0)
            return false;
        m_queue->tasks.push_back(std::move(task));
    }
    m_queue->changed.notify_all();
    return true;
}

// A call into a server that has stopped waits for its answer without running at all; one into a
// busy server runs each time an answer comes, however slowly they come. So the caller looks at
// how often the system has given the worker a processor, and gives up only after a whole
// time-out in which it was given none (or after the limit).
bool TimedWorker::await(const std::shared_ptr<Ticket>& ticket)
{
    const auto start = Clock::now();
    auto lastRun = start;
    std::optional<std::uint64_t> runs = workerRuns();
    std::unique_lock lock(m_queue->mutex);
    while (!ticket->done) {
        const auto now = Clock::now();
        const auto giveUp = std::min(lastRun + m_timeout, start + m_limit);
        if (now >= giveUp) {
            ticket->abandoned = true;
            ++m_queue->overdue;
            return false;
        }
        if (m_queue->changed.wait_until(lock, std::min(giveUp, now + m_timeout / kLooksPerTimeout),
                                        [&] { return ticket->done; }))
            break;
        lock.unlock();
        const std::optional<std::uint64_t> seen = workerRuns();
        lock.lock();
        if (seen && seen != runs) {
            runs = seen;
            lastRun = Clock::now();
        }
    }
    return true;
}

std::optional<std::uint64_t> TimedWorker::workerRuns() const
{
    const int thread = m_queue->thread;
    if (thread == 0)
        return std::nullopt;
    // Time on a processor, time waiting for one, and the number of times it was given one.
    std::ifstream stats("/proc/self/task/" + std::to_string(thread) + "/schedstat");
    std::uint64_t onCpu = 0, waiting = 0, timesRun = 0;
    if (!(stats >> onCpu >> waiting >> timesRun))
        return std::nullopt;
    return timesRun;
}

bool TimedWorker::settle(Queue& queue, Ticket& ticket)
{
    ticket.done = true;
    if (!ticket.abandoned)
        return true;
    --queue.overdue;
    return false;
}

bool TimedWorker::finish(std::function<void()> task)
{
    auto ticket = std::make_shared<Ticket>();
    auto queue = m_queue;
    enqueue([ticket, queue, task = std::move(task)] {
        task();
        {
            std::lock_guard lock(queue->mutex);
            settle(*queue, *ticket);
        }
        queue->changed.notify_all();
    }, false);
    {
        std::lock_guard lock(m_queue->mutex);
        if (m_queue->overdue > 0) {
            // Queued behind a stuck call, nobody waits for it: it is overdue from the start.
            if (!ticket->done) {
                ticket->abandoned = true;
                ++m_queue->overdue;
            }
            return ticket->done;
        }
    }
    return await(ticket);
}

bool TimedWorker::stuck() const
{
    std::lock_guard lock(m_queue->mutex);
    return m_queue->overdue > 0;
}

}  // namespace pomelux
