#include "devices/timed_worker.h"

namespace pomelux {

TimedWorker::TimedWorker(std::chrono::milliseconds timeout) : m_timeout(timeout), m_thread(work, m_queue) {}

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

bool TimedWorker::await(const std::shared_ptr<Ticket>& ticket)
{
    std::unique_lock lock(m_queue->mutex);
    if (m_queue->changed.wait_for(lock, m_timeout, [&] { return ticket->done; }))
        return true;
    ticket->abandoned = true;
    ++m_queue->overdue;
    return false;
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
