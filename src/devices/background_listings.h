#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace pomelux {

/// Listings that may take long (a JACK server answers through a client of its own, which maps
/// and locks its memory; a hung one never answers), each run on a thread of its own and handed
/// back on the thread that made this object, from its event loop. One runs at a time: what is
/// asked for meanwhile is answered by one listing after it. Nothing is listed before begin()
/// when the object is made to wait for it.
///
/// `Asker` is what each request leaves to be answered; `deliver` gets each result with the
/// askers it answers, on the object's thread. A listing still under way when the object goes
/// hands its result to no one, and its thread is left to itself: a server that hangs holds it,
/// never the program's end.
template <typename Result, typename Asker>
class BackgroundListings {
public:
    using Job = std::function<Result()>;
    using Deliver = std::function<void(Result result, std::vector<Asker> askers)>;
    enum class Start { Now, OnBegin };

    /// `makeJob` makes each listing's job on the object's thread, from what that thread owns.
    BackgroundListings(std::function<Job()> makeJob, Deliver deliver, Start start = Start::Now)
        : m_makeJob(std::move(makeJob)), m_deliver(std::move(deliver)), m_begun(start == Start::Now),
          m_mailbox(std::make_shared<Mailbox>())
    {
        m_mailbox->receiver = new QObject;
    }
    ~BackgroundListings()
    {
        QObject* receiver = nullptr;
        {
            std::lock_guard lock(m_mailbox->mutex);
            receiver = std::exchange(m_mailbox->receiver, nullptr);
        }
        delete receiver;
    }
    BackgroundListings(const BackgroundListings&) = delete;
    BackgroundListings& operator=(const BackgroundListings&) = delete;

    /// Lets the listings asked for so far, and all later ones, run.
    void begin()
    {
        m_begun = true;
        if (!m_listing && !m_waiting.empty())
            startListing();
    }

    void ask(Asker asker)
    {
        m_waiting.push_back(std::move(asker));
        if (m_begun && !m_listing)
            startListing();
    }

private:
    // The receiver lives on the object's thread and is gone, with whatever was posted to it,
    // once the object is.
    struct Mailbox {
        std::mutex mutex;
        QObject* receiver = nullptr;
    };

    void startListing()
    {
        m_listing = true;
        m_answering = std::exchange(m_waiting, {});
        std::thread([job = m_makeJob(), mailbox = m_mailbox, this] {
            Result result = job();
            std::lock_guard lock(mailbox->mutex);
            if (mailbox->receiver)
                QMetaObject::invokeMethod(
                    mailbox->receiver, [this, result = std::move(result)]() mutable { listed(std::move(result)); },
                    Qt::QueuedConnection);
        }).detach();
    }

    void listed(Result result)
    {
        std::vector<Asker> answering = std::exchange(m_answering, {});
        m_listing = false;
        if (!m_waiting.empty())
            startListing();
        m_deliver(std::move(result), std::move(answering));
    }

    std::function<Job()> m_makeJob;
    Deliver m_deliver;
    bool m_begun;
    bool m_listing = false;
    std::vector<Asker> m_answering;  // asked for before the running listing began
    std::vector<Asker> m_waiting;    // asked for since
    std::shared_ptr<Mailbox> m_mailbox;
};

}  // namespace pomelux
