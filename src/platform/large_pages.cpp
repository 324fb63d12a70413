#include "platform/large_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace halvora {

void AdviseLargePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (!block || bytes < kLargePageAdviceBytes) return;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return;
    const auto size = static_cast<uintptr_t>(page);
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (start + size - 1) / size * size;
    const uintptr_t end = (start + bytes) / size * size;
    if (end <= first) return;
    // A refusal (no large pages here) leaves the block as it was.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace halvora
