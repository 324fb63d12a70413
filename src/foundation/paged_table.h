// A table indexed by number (object numbers of a PDF file) whose memory follows the numbers in
// use: entries live in blocks made on the first write into them, so a file that names one object
// near the number cap costs one block, not millions of entries. Reading an entry of a block never
// written gives a default entry; loops over the table skip such blocks whole.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace halvora {

template <typename T>
class PagedTable {
    static constexpr size_t kBits = 10;
    static constexpr size_t kBlockSize = size_t{1} << kBits;
    using Block = std::array<T, kBlockSize>;

public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The table holds n entries; entries past n are dropped, new ones are default.
    void resize(size_t n) {
        if (n < size_) {
            for (size_t i = n; i < size_ && (i & (kBlockSize - 1)) != 0; ++i) {
                if (const auto& b = blocks_[i >> kBits]) (*b)[i & (kBlockSize - 1)] = T{};
            }
        }
        blocks_.resize((n + kBlockSize - 1) >> kBits);
        size_ = n;
    }
    void clear() {
        std::vector<std::unique_ptr<Block>>().swap(blocks_);
        size_ = 0;
    }

    const T& operator[](size_t i) const {
        const auto& b = blocks_[i >> kBits];
        return b ? (*b)[i & (kBlockSize - 1)] : Default();
    }
    // Makes the entry's block when it has none.
    T& operator[](size_t i) {
        auto& b = blocks_[i >> kBits];
        if (!b) b = std::make_unique<Block>();
        return (*b)[i & (kBlockSize - 1)];
    }

    // The first index from i on whose block was written, or size() when there is none: a loop
    // `for (i = t.Next(0); i < t.size(); i = t.Next(i + 1))` visits every entry that may be set.
    size_t Next(size_t i) const {
        while (i < size_ && !blocks_[i >> kBits]) i = ((i >> kBits) + 1) << kBits;
        return i < size_ ? i : size_;
    }

    // Iteration over the entries of the written blocks, in number order.
    template <typename Table, typename Value>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;
        Iter(Table* t, size_t i) : t_(t), i_(i) {}
        reference operator*() const { return (*t_->blocks_[i_ >> kBits])[i_ & (kBlockSize - 1)]; }
        pointer operator->() const { return &**this; }
        Iter& operator++() {
            i_ = t_->Next(i_ + 1);
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iter& o) const { return i_ == o.i_; }

    private:
        Table* t_;
        size_t i_;
    };
    using iterator = Iter<PagedTable, T>;
    using const_iterator = Iter<const PagedTable, const T>;
    iterator begin() { return {this, Next(0)}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, Next(0)}; }
    const_iterator end() const { return {this, size_}; }

private:
    static const T& Default() {
        static const T none{};
        return none;
    }

    std::vector<std::unique_ptr<Block>> blocks_;
    size_t size_ = 0;
};

}  // namespace halvora
