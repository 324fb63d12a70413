// A UTF-16 text that many records hold alike, one pointer wide: copies share one block, which goes
// with the last copy. Lists that repeat a name for every page (a font's resource names) keep each
// name once instead of once a page.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class SharedText16 {
public:
    SharedText16() = default;
    SharedText16(const SharedText16& other) noexcept : block_(other.block_) { Hold(); }
    SharedText16(SharedText16&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SharedText16& operator=(const SharedText16& other) noexcept {
        if (block_ != other.block_) {
            Block* old = block_;
            block_ = other.block_;
            Hold();
            Release(old);
        }
        return *this;
    }
    SharedText16& operator=(SharedText16&& other) noexcept {
        if (this != &other) {
            Release(block_);
            block_ = other.block_;
            other.block_ = nullptr;
        }
        return *this;
    }
    // A text of its own, shared with nobody yet.
    SharedText16& operator=(std::u16string_view text) {
        Block* made = text.empty() ? nullptr : new Block{{1}, std::u16string(text)};
        Release(block_);
        block_ = made;
        return *this;
    }
    ~SharedText16() { Release(block_); }

    const std::u16string& str() const { return block_ ? block_->text : Empty(); }
    operator const std::u16string&() const { return str(); }
    operator std::u16string_view() const { return str(); }

    friend bool operator==(const SharedText16& a, std::u16string_view b) { return std::u16string_view(a.str()) == b; }
    friend bool operator==(const SharedText16& a, const SharedText16& b) {
        return a.block_ == b.block_ || a.str() == b.str();
    }

private:
    struct Block {
        std::atomic<uint32_t> refs;
        std::u16string text;
    };

    static const std::u16string& Empty() {
        static const std::u16string none;
        return none;
    }
    void Hold() const {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    static void Release(Block* block) {
        if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
    }

    Block* block_ = nullptr;
};

}  // namespace halvora
