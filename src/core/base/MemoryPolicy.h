#pragma once

#include <cstddef>

namespace tarnwick {

// How the process's heap hands memory back to the system. Called once, first thing in main(),
// before any other thread runs (the application and the benchmarks alike).
//
// A long task list is one block of over a hundred megabytes (about 1.3 KB a task) plus its
// texts, built on the database thread and read again on every change of a live list. With the
// C library's defaults such a block is mapped fresh from the system for every read and unmapped
// when the list is dropped, so each read pays a page fault and the zeroing of every page it
// writes: at 100,000 tasks that took four times as long as decoding the rows. Here the threads
// share one heap, large blocks come from that heap instead of mappings of their own, and up to
// `kKeptFreeBytes` of free memory at its end is kept: the next read reuses the pages of the last.
class MemoryPolicy
{
public:
    // More than one read of a 100,000-task list takes (about 200 MB with its texts).
    static constexpr std::size_t kKeptFreeBytes = std::size_t(256) * 1024 * 1024;
    // About what a start with 10,000 tasks takes from the heap.
    static constexpr std::size_t kHugePageHeapBytes = std::size_t(64) * 1024 * 1024;

    static void applyAtStart();

    // Asks for huge pages under the whole 2 MB pages that [data, data + bytes) covers. A long
    // list is megabytes of memory that is new to the process and first touched element by
    // element; the system pays a fault for every page touched first, one per 2 MB in huge pages
    // against one per 4 KB. Where huge pages are off or the block covers none, nothing happens.
    static void adviseHugePages(const void *data, std::size_t bytes);
};

} // namespace tarnwick
