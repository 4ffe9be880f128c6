#pragma once

#include <cstddef>

// Prepares the allocator of a process that builds and frees many large object trees in one go (a
// batch run): the heap grows at once by `bytes` in huge-page-aligned steps that the kernel may back with
// transparent huge pages, blocks below `bytes` stay on the heap instead of fresh mappings, and freed
// memory is kept for the next tree. Only address space is taken: pages count once they are touched.
// Does nothing where the kernel or allocator cannot do it.
void PrepareBatchHeap(std::size_t bytes);
