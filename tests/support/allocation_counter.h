#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <type_traits>

namespace pomelux::test {

/// Calls to the heap: every malloc, calloc, realloc, aligned allocation and operator new (which
/// end in malloc), and every free and operator delete of a live block.
struct HeapCalls {
    std::size_t allocated = 0;
    std::size_t freed = 0;

    bool none() const { return allocated == 0 && freed == 0; }
    HeapCalls& operator+=(const HeapCalls& more)
    {
        allocated += more.allocated;
        freed += more.freed;
        return *this;
    }
};

/// What one thread asked of the heap, told apart by who asked: the OpenMP runtime (libgomp),
/// which a library's parallel region calls, or anything else.
struct Allocations {
    HeapCalls openMp;
    HeapCalls other;

    bool none() const { return openMp.none() && other.none(); }
    Allocations& operator+=(const Allocations& more)
    {
        openMp += more.openMp;
        other += more.other;
        return *this;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Allocations& made)
{
    return out << made.other.allocated << " allocated and " << made.other.freed << " freed, besides "
               << made.openMp.allocated << " and " << made.openMp.freed << " by OpenMP";
}

/// The heap's calls on the calling thread while `work` runs; other threads' are not counted.
/// The binary must be linked with support/allocation_counter.cpp, which hooks the heap.
Allocations allocationsOf(void (*work)(void*), void* context);

template <class Work>
Allocations allocationsOf(Work&& work)
{
    using Callable = std::remove_reference_t<Work>;
    return allocationsOf([](void* context) { (*static_cast<Callable*>(context))(); },
                         const_cast<void*>(static_cast<const void*>(std::addressof(work))));
}

}  // namespace pomelux::test
