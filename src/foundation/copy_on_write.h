// A one-pointer handle to a block of values that copies of the handle share until one of them
// changes its values: records that seldom set a group of fields keep them out of line, and copies
// of such records (the undo ring) do not copy the block.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace halvora {

// A handle without a block reads default-made values; Edit() makes the block on first change and
// copies it first when another handle shares it.
template <class T>
class CopyOnWrite {
public:
    CopyOnWrite() = default;
    explicit CopyOnWrite(T values) : block_(new Block{{1}, std::move(values)}) {}
    CopyOnWrite(const CopyOnWrite& other) noexcept : block_(other.block_) {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    CopyOnWrite(CopyOnWrite&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    CopyOnWrite& operator=(CopyOnWrite other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~CopyOnWrite() {
        if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    }

    const T& operator*() const { return block_ ? block_->values : Defaults(); }
    const T* operator->() const { return &**this; }

    T& Edit() {
        if (!block_) {
            block_ = new Block{};
        } else if (block_->refs.load(std::memory_order_acquire) != 1) {
            Block* shared = std::exchange(block_, new Block{{1}, block_->values});
            if (shared->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared;
        }
        return block_->values;
    }

    bool HasBlock() const { return block_ != nullptr; }
    bool SharesWith(const CopyOnWrite& other) const { return block_ == other.block_; }

    // Equal values, whether held or defaults: a record with a block of default values equals one
    // without a block.
    bool operator==(const CopyOnWrite& other) const { return block_ == other.block_ || **this == *other; }

private:
    struct Block {
        std::atomic<uint32_t> refs{1};
        T values{};
    };
    static const T& Defaults() {
        static const T defaults{};
        return defaults;
    }
    Block* block_ = nullptr;
};

}  // namespace halvora
