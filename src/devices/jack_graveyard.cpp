#include "devices/jack_graveyard.h"

#include <mutex>
#include <vector>

namespace pomelux {

void bury(std::shared_ptr<void> client)
{
    // Never destroyed: a client buried here outlives static destruction.
    static auto* mutex = new std::mutex;
    static auto* graveyard = new std::vector<std::shared_ptr<void>>;
    std::lock_guard lock(*mutex);
    graveyard->push_back(std::move(client));
}

}  // namespace pomelux
