// A byte block that grows in place: its whole reach is reserved as address space up front and
// memory is committed only as bytes are appended, so the block never moves and pointers and
// positions into it stay valid while it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halvora {

class ReservedBytes {
public:
    ReservedBytes() = default;
    ~ReservedBytes();
    ReservedBytes(ReservedBytes&& other) noexcept;
    ReservedBytes& operator=(ReservedBytes&& other) noexcept;
    ReservedBytes(const ReservedBytes&) = delete;
    ReservedBytes& operator=(const ReservedBytes&) = delete;

    // Reserves room for reach bytes (the block starts empty); false when the system refuses.
    bool Reserve(size_t reach);
    // Appends bytes behind the others; false, with nothing appended, past the reach or when no
    // memory can be committed.
    bool Append(std::span<const uint8_t> bytes);
    // Gives back the whole reservation; the block is empty and has no reach.
    void Release();

    const uint8_t* data() const { return base_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool reserved() const { return base_ != nullptr; }

private:
    uint8_t* base_ = nullptr;
    size_t reach_ = 0;      // bytes of address space reserved (whole pages)
    size_t committed_ = 0;  // bytes from base_ that may be read and written (whole pages)
    size_t size_ = 0;       // bytes in use
};

}  // namespace halvora
