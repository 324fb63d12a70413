// The path under construction of an interpreter run. Between two painting operators a path only
// grows, so a state saved by q holds the path as a length into the same shared block of points
// rather than a copy: q and Q stay cheap however long the open path and however deep the nesting.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvora {

class PathUnderConstruction {
public:
    // The path as it was when a state was saved.
    struct Saved {
        std::shared_ptr<std::vector<TPathPoint>> points;
        int32_t length = 0;
    };

    int32_t count() const { return length_; }
    bool empty() const { return length_ == 0; }
    const TPathPoint& operator[](int32_t i) const { return (*points_)[static_cast<size_t>(i)]; }
    // Appends a zeroed point and returns it (the current point, apath).
    TPathPoint& Append();
    // The point appended last; the path must not be empty.
    TPathPoint& back() { return (*points_)[static_cast<size_t>(length_ - 1)]; }

    Saved Save() const;
    void Restore(Saved saved);
    // Hands the points to a painted path record and leaves the path empty.
    std::vector<TPathPoint> Take();
    void Release();

private:
    std::shared_ptr<std::vector<TPathPoint>> points_;
    int32_t length_ = 0;
};

}  // namespace halvora
