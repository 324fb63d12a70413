// Reading a mapped file's bytes without touching its mapping: each page a mapping reads for the
// first time costs a fault and then counts as the process's own, where a read from the file copies
// from the system's cache. A pass that looks at a few bytes all over a long file reads them so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halvora {

// Copies the bytes of file from offset into `into`, the same bytes reading file there gives. Where
// file is a whole file mapping (MappedFile) they are read from the file, and none of the mapping's
// pages are touched; any other bytes are copied from memory. Returns the count copied: into.size()
// or what the file holds from offset on, whichever is less.
size_t CopyFileBytes(std::span<const uint8_t> file, size_t offset, std::span<uint8_t> into);
// Whether bytes are a whole file mapping, whose pages reading them faults in one by one.
bool IsFileMapping(std::span<const uint8_t> bytes);

}  // namespace halvora
