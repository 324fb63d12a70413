// The growable record arrays every document list lives in. Records sit back to back in one
// block that grows and shrinks in whole steps; the array keeps a current record (the cursor)
// and mirrors it into a pointer variable of its owner, through which owners read the record in
// hand. Records are value-initialised, so a new record is all zero (empty strings, null lists).
//
// Iteration idiom:   list.First(); while (list.WhileNext()) { use *cursor; }
// Inside the body the cursor is record k and aobjnr is k + 1.
#pragma once

#include "platform/allocation_failure.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

enum class DynaArrayKind {
    Global,  // growth step 100, messages 1, 2 and 3
    Quick,   // growth step 6, message 8; growth failures are the heap's own
};

template <class T, DynaArrayKind Kind>
class BasicDynaArray {
public:
    static constexpr uint32_t kDefaultStep = Kind == DynaArrayKind::Global ? 100 : 6;

    BasicDynaArray() = default;
    explicit BasicDynaArray(T** typpoi) : outeraobj(typpoi) {}
    BasicDynaArray(const BasicDynaArray&) = delete;
    BasicDynaArray& operator=(const BasicDynaArray&) = delete;
    BasicDynaArray(BasicDynaArray&& other) noexcept { *this = std::move(other); }
    BasicDynaArray& operator=(BasicDynaArray&& other) noexcept {
        if (this != &other) {
            items_ = std::move(other.items_);
            outeraobj = other.outeraobj;
            aobj = other.aobj;
            count = other.count;
            aobjnr = other.aobjnr;
            amemsize = other.amemsize;
            buffersize = other.buffersize;
            other.items_.clear();
            other.aobj = nullptr;
            other.count = 0;
            other.aobjnr = -1;
            other.amemsize = 0;
        }
        return *this;
    }

    // Rebinds the owner's cursor variable (used when a list is swapped in for a nested parse).
    void SetOwnerCursor(T** typpoi) { outeraobj = typpoi; }

    T* GetObject(uint32_t index) {
        aobjnr = static_cast<int32_t>(index);
        return SetCurrent(&items_[index]);
    }

    T* Add() {
        Grow();
        items_.emplace_back();
        count = static_cast<uint32_t>(items_.size());
        aobjnr = static_cast<int32_t>(count) - 1;
        return SetCurrent(&items_.back());
    }

    T* Insert(int32_t nr) {
        if (nr < 0 || static_cast<uint32_t>(nr) > count) return nullptr;
        Grow();
        items_.emplace(items_.begin() + nr);
        count = static_cast<uint32_t>(items_.size());
        aobjnr = nr;
        return SetCurrent(&items_[static_cast<size_t>(nr)]);
    }

    void Delete(int32_t nr) {
        if (nr < 0 || static_cast<int64_t>(nr) > static_cast<int64_t>(count) - 1) return;
        items_.erase(items_.begin() + nr);
        count = static_cast<uint32_t>(items_.size());
        Shrink();
        aobjnr = -1;
        SetCurrent(nullptr);
    }

    void Change(int32_t nr1, int32_t nr2) {
        if (!InRange(nr1) || !InRange(nr2)) return;
        std::swap(items_[static_cast<size_t>(nr1)], items_[static_cast<size_t>(nr2)]);
        aobjnr = nr2;
        SetCurrent(&items_[static_cast<size_t>(nr2)]);
    }

    void Clear() {
        std::vector<T>().swap(items_);
        count = 0;
        amemsize = 0;
        aobjnr = -1;
        SetCurrent(nullptr);
    }

    void First() {
        if (count == 0) return;
        aobjnr = 0;
        SetCurrent(&items_[0]);
    }

    bool Next() {
        if (count == 0 || aobjnr < -1 || static_cast<int64_t>(aobjnr) > static_cast<int64_t>(count) - 2) return false;
        ++aobjnr;
        SetCurrent(&items_[static_cast<size_t>(aobjnr)]);
        return true;
    }

    bool WhileNext() {
        if (count == 0 || !InRange(aobjnr)) return false;
        SetCurrent(&items_[static_cast<size_t>(aobjnr)]);
        ++aobjnr;
        return true;
    }

    // Room for n records without changing the growth step; a list that will be filled with a
    // known number of records then never moves them, and holds no room for records it never gets
    // (the step may be thousands of records). A failure leaves the list as it was.
    void Reserve(size_t n) {
        try {
            if (n > items_.capacity()) items_.reserve(n);
        } catch (const std::exception&) {
        }
    }

    // Plain access for code that does not need the cursor.
    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool empty() const { return items_.empty(); }
    // Records the storage holds room for (the block by the step rule is amemsize).
    size_t capacity() const { return items_.capacity(); }

    T** outeraobj = nullptr;   // the owner's cursor variable, or null
    T* aobj = nullptr;         // the current record
    uint32_t count = 0;        // number of records
    int32_t aobjnr = -1;       // index of the current record / iteration position
    uint32_t amemsize = 0;     // block size in bytes by the step rule
    uint32_t buffersize = kDefaultStep;  // growth step in records
    static constexpr uint32_t size = sizeof(T);

private:
    bool InRange(int32_t nr) const { return nr >= 0 && static_cast<uint32_t>(nr) < count; }

    T* SetCurrent(T* record) {
        aobj = record;
        if (outeraobj) *outeraobj = record;
        return record;
    }

    // Bytes the block must hold for n records: whole steps.
    uint64_t WantedBytes(uint64_t n) const {
        if (n == 0) return 0;
        const uint64_t step = buffersize ? buffersize : 1;
        return step * ((n - 1) / step + 1) * size;
    }

    // Called before a record is added: the block size follows the step rule (amemsize), while
    // the real storage grows geometrically once it is full, so that filling a long list stays
    // linear and a reserved list grows no further than it is filled.
    void Grow() {
        const uint64_t wanted = WantedBytes(uint64_t(count) + 1);
        if (wanted == amemsize && items_.capacity() > items_.size()) return;
        try {
            if (wanted > UINT32_MAX) throw std::bad_alloc();
            const size_t records = static_cast<size_t>(wanted / size);
            if (items_.capacity() == items_.size()) items_.reserve(std::max(records, items_.capacity() * 2));
        } catch (const std::bad_alloc&) {
            if constexpr (Kind == DynaArrayKind::Global) {
                ReportFailure(count == 0 ? 1 : 2, wanted);
            } else if (count == 0) {
                ReportFailure(8, wanted);
            }
            throw;
        }
        amemsize = static_cast<uint32_t>(wanted);
    }

    // Called after a record was removed: gives back whole steps that are no longer needed. The
    // storage itself is released when the list is empty, or reallocated when it is far larger
    // than the list, so that deleting a long list one record at a time stays linear.
    void Shrink() {
        const uint64_t wanted = WantedBytes(count);
        if (wanted == amemsize) return;
        amemsize = static_cast<uint32_t>(wanted);
        if (count == 0) {
            std::vector<T>().swap(items_);
            return;
        }
        const size_t records = static_cast<size_t>(wanted / size);
        if (items_.capacity() <= records * 4) return;
        try {
            std::vector<T> smaller;
            smaller.reserve(records);
            for (auto& item : items_) smaller.push_back(std::move(item));
            items_.swap(smaller);
        } catch (const std::bad_alloc&) {
            if constexpr (Kind == DynaArrayKind::Global) ReportFailure(3, wanted);
            throw;
        }
    }

    static void ReportFailure(int n, uint64_t bytes) {
        std::string text = "Error " + std::to_string(n) + " while trying to allocate " + std::to_string(bytes) +
                           " bytes of RAM. Not enough memory.";
        if (n == 2) text += std::to_string(static_cast<int>(errno));
        ReportAllocationFailure(std::u16string(text.begin(), text.end()));
    }

    std::vector<T> items_;
};

template <class T>
using TDynaArray = BasicDynaArray<T, DynaArrayKind::Global>;
template <class T>
using TDynaArrayQuick = BasicDynaArray<T, DynaArrayKind::Quick>;

}  // namespace halvora
