#pragma once

#include "session/port_lister.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace pomelux::test {

/// A listing that takes as long as the test says: each request waits until answer() names the
/// ports, as a slow JACK server would keep it.
class FakePortLister : public PortLister {
public:
    void list(Listed listed) override { asked.push_back(std::move(listed)); }
    void show(const std::vector<std::string>& names) override { shown = names; }

    /// Answers the oldest request still waiting.
    void answer(std::vector<std::string> names)
    {
        Listed listed = std::move(asked.front());
        asked.pop_front();
        listed(std::move(names));
    }

    std::deque<Listed> asked;
    std::vector<std::string> shown;  // what open(k) indexes now
};

}  // namespace pomelux::test
