/*
 * Manages one anonymous mapping whose pages start out inaccessible and are opened from the front
 * as data arrives. Throughout, size_ <= committed_ <= reach_ holds, and Reserve() must succeed
 * before bytes can be appended.
 */
#include "platform/reserved_bytes.h"

#include "platform/large_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace halvora {

namespace {

// Memory is committed in steps of at least this much, so that appending many small objects
// does not ask the system for every one.
constexpr size_t kCommitStep = size_t{1} << 20;

size_t PageSize() {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 4096;
}

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

ReservedBytes::~ReservedBytes() { Release(); }

// The source is left with no block, so its destructor does not unmap what now belongs here.
ReservedBytes::ReservedBytes(ReservedBytes&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      reach_(std::exchange(other.reach_, 0)),
      committed_(std::exchange(other.committed_, 0)),
      size_(std::exchange(other.size_, 0)) {}

ReservedBytes& ReservedBytes::operator=(ReservedBytes&& other) noexcept {
    if (this != &other) {
        // The block held so far goes first; overwriting base_ would leak its mapping.
        Release();
        base_ = std::exchange(other.base_, nullptr);
        reach_ = std::exchange(other.reach_, 0);
        committed_ = std::exchange(other.committed_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool ReservedBytes::Reserve(size_t reach) {
    Release();
    if (reach == 0) return false;
    const size_t bytes = RoundUp(reach, PageSize());
    // Address space only: nothing is committed or counted against memory until it is written.
    void* block = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return false;
    base_ = static_cast<uint8_t*>(block);
    reach_ = bytes;
    return true;
}

bool ReservedBytes::Append(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return true;
    // Compared by subtraction, which cannot wrap since size_ never exceeds reach_, where adding
    // the sizes could.
    if (!base_ || bytes.size() > reach_ - size_) return false;
    const size_t need = size_ + bytes.size();
    if (need > committed_) {
        // At least one step beyond what is committed, but never past the reach: a first append of
        // 10 bytes opens 1 MiB if that much is reserved.
        const size_t want = std::min(reach_, RoundUp(std::max(need, committed_ + kCommitStep), PageSize()));
        // On failure neither committed_ nor size_ has changed, so the block keeps its contents.
        if (mprotect(base_ + committed_, want - committed_, PROT_READ | PROT_WRITE) != 0) return false;
        AdviseLargePages(base_ + committed_, want - committed_);
        committed_ = want;
    }
    std::memcpy(base_ + size_, bytes.data(), bytes.size());
    size_ = need;
    return true;
}

void ReservedBytes::Release() {
    if (base_) munmap(base_, reach_);
    base_ = nullptr;
    reach_ = committed_ = size_ = 0;
}

}  // namespace halvora
