// Large blocks that are filled right after they are taken (the record list of a long page) cost
// a page fault per 4 KB page touched; on some systems, virtual machines above all, that is most of
// the time spent filling them. Backing such a block with large pages costs one fault per 2 MB.
#pragma once

#include <cstddef>

namespace halvora {

// Blocks from this size on are worth the advice.
inline constexpr size_t kLargePageAdviceBytes = size_t{4} << 20;

// Advises the system to back the whole pages inside [block, block + bytes) with large pages. A
// hint only: where the system has none, or the block is smaller than kLargePageAdviceBytes,
// nothing changes. The block's contents are never touched.
void AdviseLargePages(void* block, size_t bytes);

}  // namespace halvora
