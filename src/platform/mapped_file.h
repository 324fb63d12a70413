// A file's bytes mapped read-only into memory instead of copied: opening a large file then costs
// what its pages cost in the page cache, not a fresh block filled byte by byte.
//
// A mapping follows the file: if another program shortens it while it is mapped, reading the lost
// pages would stop the process with SIGBUS. Every mapping is guarded against that: such a read
// finds zeros instead, and Changed() tells that the bytes are no longer the ones that were opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace halvora {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // What a mapping does about another program writing the file in place. A read lease lets it
    // copy the opened bytes first; some files take no lease (another user's, or a file open for
    // writing somewhere).
    enum class Lease {
        Required,     // a file that takes no lease is not mapped: the caller reads it instead
        IfAvailable,  // without a lease such a write shows through; a cut still reads as zeros
    };

    // Maps the whole of the open file fd (the descriptor stays the caller's). Nothing is mapped
    // (mapped() false) where a mapping is unsafe or impossible: not a regular file, an empty one,
    // one longer than maxLength, a file on a network or user-space file system (whose read errors
    // would surface as silent zeros), one that changed while it was being mapped, or when the
    // system refuses.
    static MappedFile Map(int fd, size_t maxLength, Lease lease = Lease::Required);

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool mapped() const { return data_ != nullptr; }
    // Whether the file changed since it was mapped: it was shortened under the mapping, or its
    // length or modification time differ now.
    bool Changed() const;

private:
    void Release();

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int fd_ = -1;      // a descriptor of our own, to tell later whether the file changed
    int slot_ = -1;    // the guard's record of this mapping
    timespec modified_{};
};

}  // namespace halvora
