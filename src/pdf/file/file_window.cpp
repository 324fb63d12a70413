#include "pdf/file/file_window.h"

#include "platform/mapped_file_reads.h"

#include <algorithm>

namespace halvora {

namespace {
// Blocks are read at multiples of their size, so that places met in either direction share them.
constexpr size_t kBlockBytes = 32 * 1024;
}  // namespace

FileWindow::FileWindow(std::span<const uint8_t> file) : file_(file), mapped_(IsFileMapping(file)) {}

std::span<const uint8_t> FileWindow::At(size_t offset, size_t reach) {
    if (!mapped_) return file_.subspan(offset);
    const size_t wanted = std::min(reach, file_.size() - offset);
    if (offset < start_ || offset + wanted > start_ + held_) {
        start_ = offset - offset % kBlockBytes;
        // The block holds the whole of what is wanted, or starts where it starts.
        if (offset + wanted > start_ + kBlockBytes) start_ = offset;
        // No more room than the file has: a short file's window is no larger than the file.
        block_.resize(std::min(kBlockBytes, file_.size()));
        held_ = CopyFileBytes(file_, start_, block_);
    }
    return std::span<const uint8_t>(block_).subspan(offset - start_, held_ - (offset - start_));
}

}  // namespace halvora
