#include "core/base/MemoryPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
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
#endif
}

} // namespace tarnwick
