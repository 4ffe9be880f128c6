#include "sxheap.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

void PrepareBatchHeap(std::size_t bytes)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    // The many thousand small frees of a tree are not gathered again and again when a large block goes.
    mallopt(M_MXFAST, 0);
    mallopt(M_MMAP_THRESHOLD, int(bytes / 2));
    mallopt(M_TRIM_THRESHOLD, int(bytes * 2));
    mallopt(M_TOP_PAD, int(bytes));
    // One block beyond the present top makes the heap grow by the pad.
    const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::vector<void*> blocks;
    while (reinterpret_cast<std::uintptr_t>(sbrk(0)) == start && blocks.size() < 64)
        blocks.push_back(std::malloc(256 * 1024));
    for (void* block : blocks)
        std::free(block);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    if (end > first + hugePage)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)bytes;
#endif
}
