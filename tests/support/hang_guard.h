#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace pomelux::test {

/// Ends the test process with a failure when the scope it guards is not left in time. A call
/// that hangs can be neither stopped nor joined, and ctest's own time-out would take minutes.
class HangGuard {
public:
    static constexpr std::chrono::seconds kDefaultLimit{10};

    explicit HangGuard(std::string what, std::chrono::seconds limit = kDefaultLimit)
        : m_thread([this, what = std::move(what), limit] {
              std::unique_lock lock(m_mutex);
              if (!m_left.wait_for(lock, limit, [this] { return m_done; })) {
                  std::fprintf(stderr, "FAILED: %s did not return within %lld s\n", what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::fflush(nullptr);
                  std::_Exit(1);
              }
          })
    {
    }

    ~HangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_left.notify_all();
        m_thread.join();
    }

    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_left;
    bool m_done = false;
    std::thread m_thread;  // last: started once the rest exists
};

}  // namespace pomelux::test
