// A sequence with index access whose insertions and removals cost the distance from the previous
// one: the elements before the gap sit in `front_`, the ones after it in `back_` in reverse. The
// layout walks an area's lines forward and inserts and removes near where it is, so a run stays
// linear in the lines; splitting off the tail hands the back half over without copying.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace halvora::word {

template <class T>
class GapVector {
public:
    size_t size() const { return front_.size() + back_.size(); }
    bool empty() const { return size() == 0; }

    T& operator[](size_t i) { return i < front_.size() ? front_[i] : back_[back_.size() - 1 - (i - front_.size())]; }
    const T& operator[](size_t i) const {
        return i < front_.size() ? front_[i] : back_[back_.size() - 1 - (i - front_.size())];
    }
    T& back() { return (*this)[size() - 1]; }

    void insert(size_t pos, T value) {
        MoveGap(pos);
        front_.push_back(std::move(value));
    }
    void push_back(T value) { insert(size(), std::move(value)); }
    void erase(size_t pos) {
        MoveGap(pos);
        back_.pop_back();
    }
    void clear() {
        front_.clear();
        back_.clear();
    }

    // Removes the elements from pos on and returns them in order.
    GapVector SplitTail(size_t pos) {
        MoveGap(pos);
        GapVector tail;
        tail.back_.swap(back_);
        return tail;
    }
    // Appends all of other's elements, leaving other empty.
    void Append(GapVector&& other) {
        if (empty()) {
            front_.swap(other.front_);
            back_.swap(other.back_);
            return;
        }
        MoveGap(size());
        other.MoveGap(0);
        front_.reserve(front_.size() + other.back_.size());
        while (!other.back_.empty()) {
            front_.push_back(std::move(other.back_.back()));
            other.back_.pop_back();
        }
    }
    // Puts all of other's elements in front of this one's, leaving other empty.
    void Prepend(GapVector&& other) {
        if (empty()) {
            front_.swap(other.front_);
            back_.swap(other.back_);
            return;
        }
        MoveGap(0);
        other.MoveGap(other.size());
        front_.swap(other.front_);
    }

private:
    void MoveGap(size_t pos) {
        while (front_.size() > pos) {
            back_.push_back(std::move(front_.back()));
            front_.pop_back();
        }
        while (front_.size() < pos && !back_.empty()) {
            front_.push_back(std::move(back_.back()));
            back_.pop_back();
        }
    }

    std::vector<T> front_;
    std::vector<T> back_;
};

}  // namespace halvora::word
