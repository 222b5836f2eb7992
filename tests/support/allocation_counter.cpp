// The heap hooked for this binary alone. A plain build replaces glibc's malloc family, which
// operator new and delete, FluidSynth and GLib all end in; AddressSanitizer keeps malloc to
// itself, and calls hooks of ours on each allocation and free of its own allocator instead.
// An allocation is put down to the OpenMP runtime when its caller lies in libgomp's code, and a
// free when it gives back a block the runtime allocated (its frees are often tail calls, whose
// caller has left the stack).

#include "support/allocation_counter.h"

#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using pomelux::test::Allocations;
using pomelux::test::HeapCalls;

// Initialised statically: the hooks run before any constructor, and on threads made by libraries.
thread_local bool t_counting = false;
thread_local Allocations t_counted;

struct CodeRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool holds(const void* address) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        return at >= begin && at < end;
    }
};

// Where the code of the loaded library whose path holds `name` is mapped, if it is loaded at all;
// found before main, since asking the loader from inside malloc could wait on the loader's lock.
CodeRange codeOf(const char* name)
{
    struct Search {
        const char* name;
        CodeRange code;
    } search{name, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* out) {
            auto& found = *static_cast<Search*>(out);
            if (!object->dlpi_name || !std::strstr(object->dlpi_name, found.name))
                return 0;
            for (int k = 0; k < object->dlpi_phnum; ++k) {
                const ElfW(Phdr)& segment = object->dlpi_phdr[k];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
                    continue;
                const std::uintptr_t begin = object->dlpi_addr + segment.p_vaddr;
                if (found.code.begin == 0 || begin < found.code.begin)
                    found.code.begin = begin;
                if (begin + segment.p_memsz > found.code.end)
                    found.code.end = begin + segment.p_memsz;
            }
            return 1;
        },
        &search);
    return search.code;
}

const CodeRange g_openMpCode = codeOf("/libgomp.so");

HeapCalls since(const HeapCalls& now, const HeapCalls& then) { return {now.allocated - then.allocated, now.freed - then.freed}; }

// The blocks the OpenMP runtime allocated while the thread counted, the latest 64: a region holds
// a team or two at a time, and a pool of the thread's may stay for its life.
constexpr std::size_t kOpenMpBlocks = 64;
thread_local const volatile void* t_openMpBlocks[kOpenMpBlocks] = {};
thread_local std::size_t t_openMpBlocksKept = 0;

void noteAllocation(const volatile void* block, bool byOpenMp)
{
    if (!t_counting)
        return;
    if (!byOpenMp) {
        ++t_counted.other.allocated;
        return;
    }
    ++t_counted.openMp.allocated;
    t_openMpBlocks[t_openMpBlocksKept++ % kOpenMpBlocks] = block;
}

void noteFree(const volatile void* block)
{
    if (!t_counting || !block)
        return;
    for (const volatile void*& kept : t_openMpBlocks)
        if (kept == block) {
            kept = nullptr;
            ++t_counted.openMp.freed;
            return;
        }
    ++t_counted.other.freed;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

#include <execinfo.h>

#include <algorithm>

// The sanitizer's own, which GCC ships without its header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

// The sanitizer calls the hook from its allocator, under the malloc or operator new it
// intercepts: in the stack, the caller is the first frame past the sanitizer's own that follow
// the hook's return address. backtrace() loads its unwinder at the first call, which must not be
// a hook's.
constexpr int kFramesToTheCaller = 16;
thread_local bool t_inHook = false;
const CodeRange g_sanitizerCode = codeOf("/libasan.so");
const int g_unwinderLoaded = [] {
    void* frames[1];
    return backtrace(frames, 1);
}();

bool calledByOpenMp(const void* hookReturn)
{
    if (!t_counting || t_inHook)
        return false;
    t_inHook = true;
    void* frames[kFramesToTheCaller];
    const int depth = backtrace(frames, kFramesToTheCaller);
    t_inHook = false;
    const auto end = frames + depth;
    const auto intercepted = std::find(frames, end, hookReturn);
    const auto caller =
        std::find_if_not(intercepted, end, [](const void* frame) { return g_sanitizerCode.holds(frame); });
    return caller != end && g_openMpCode.holds(*caller);
}

void onAllocation(const volatile void* block, std::size_t)
{
    noteAllocation(block, calledByOpenMp(__builtin_return_address(0)));
}

const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onAllocation, noteFree);

}  // namespace

#else

#include <cerrno>
#include <cstdlib>

namespace {

// The block `allocate` returns, counted for the hooked function's caller.
template <class Allocate>
void* counted(const void* caller, Allocate allocate)
{
    void* block = allocate();
    noteAllocation(block, g_openMpCode.holds(caller));
    return block;
}

}  // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) noexcept
{
    return counted(__builtin_return_address(0), [=] { return __libc_malloc(size); });
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    return counted(__builtin_return_address(0), [=] { return __libc_calloc(count, size); });
}

void* realloc(void* memory, std::size_t size) noexcept
{
    noteFree(memory);
    return counted(__builtin_return_address(0), [=] { return __libc_realloc(memory, size); });
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    return counted(__builtin_return_address(0), [=] { return __libc_memalign(alignment, size); });
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return counted(__builtin_return_address(0), [=] { return __libc_memalign(alignment, size); });
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *memory = counted(__builtin_return_address(0), [=] { return __libc_memalign(alignment, size); });
    return *memory ? 0 : ENOMEM;
}

void free(void* memory) noexcept
{
    noteFree(memory);
    __libc_free(memory);
}
}

#endif

namespace pomelux::test {

Allocations allocationsOf(void (*work)(void*), void* context)
{
    const Allocations before = t_counted;
    const bool outer = t_counting;
    t_counting = true;
    work(context);
    t_counting = outer;
    return {since(t_counted.openMp, before.openMp), since(t_counted.other, before.other)};
}

}  // namespace pomelux::test
