// Giving back the memory that reading a mapped file took: its pages stay in the system's page
// cache and come back when they are read again, but no longer count as the process's own. Opening
// a long document reads a little of every page of its file; afterwards it reads a few of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halvora {

// Drops the resident pages of the file mapping that begins at data and holds size bytes. Bytes
// that are no such mapping (a file read into memory) are left alone.
void DropResidentFilePages(const uint8_t* data, size_t size);

}  // namespace halvora
