// A window over the bytes of the file for passes that read a few bytes at many places all over it
// (object headers): a mapped file is read through the window from the file itself, block by block,
// so that the pass faults in none of the mapping's pages. Bytes in memory are read where they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

class FileWindow {
public:
    explicit FileWindow(std::span<const uint8_t> file);

    // The bytes the window is over.
    std::span<const uint8_t> file() const { return file_; }
    // The file's bytes from offset (inside the file) on: at least reach of them, or all that are
    // left, and as many more as the window holds.
    std::span<const uint8_t> At(size_t offset, size_t reach);

private:
    std::span<const uint8_t> file_;
    bool mapped_;
    std::vector<uint8_t> block_;
    size_t start_ = 0;  // where the block's bytes begin in the file
    size_t held_ = 0;
};

}  // namespace halvora
