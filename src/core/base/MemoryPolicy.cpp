#include "core/base/MemoryPolicy.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace tarnwick {

void MemoryPolicy::applyAtStart()
{
#if defined(__GLIBC__)
    // A thread's own heap holds at most 64 MB and anything larger is mapped apart, so the
    // database thread's long lists can only be reused from the shared heap.
    mallopt(M_ARENA_MAX, 1);
    // Mapped blocks go back to the system on free; above 32 MB no threshold keeps a block out of
    // a mapping, so none is mapped.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, int(kKeptFreeBytes));
    // The heap's first `kHugePageHeapBytes` are laid out now, untouched (so not yet resident), and
    // given huge pages, then handed back to the heap, which keeps them. Everything the start
    // allocates (the window's widgets, the rows and their groups) is then faulted in 2 MB at a
    // time: 4 KB faults were a good fifth of a start with 10,000 tasks.
    void *heap = std::malloc(kHugePageHeapBytes);
    adviseHugePages(heap, kHugePageHeapBytes);
    std::free(heap);
#endif
}

void MemoryPolicy::adviseHugePages(const void *data, std::size_t bytes)
{
#ifdef Q_OS_LINUX
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (data && end > begin) {
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace tarnwick
