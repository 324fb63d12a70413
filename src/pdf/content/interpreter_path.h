// The path under construction of an interpreter run. Between two painting operators a path only
// grows, so a state saved by q holds the path as a length into the same shared block of points
// rather than a copy: q and Q stay cheap however long the open path and however deep the nesting.
// Beside each point the block keeps its end before the CTM, which a closing segment goes back to.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace halvora {

class PathUnderConstruction {
public:
    // The path as it was when a state was saved.
    struct Block {
        std::vector<TPathPoint> points;
        std::vector<TPathXY> userends;
    };
    struct Saved {
        std::shared_ptr<Block> block;
        int32_t length = 0;
    };

    int32_t count() const { return length_; }
    bool empty() const { return length_ == 0; }
    const TPathPoint& operator[](int32_t i) const { return block_->points[static_cast<size_t>(i)]; }
    // The end of point i before the CTM.
    TPathXY UserEnd(int32_t i) const { return block_->userends[static_cast<size_t>(i)]; }
    // The points so far.
    std::span<const TPathPoint> points() const {
        return block_ ? std::span<const TPathPoint>(block_->points.data(), static_cast<size_t>(length_))
                      : std::span<const TPathPoint>();
    }
    // Appends a zeroed point whose end before the CTM is userend and returns it (the current
    // point, apath).
    TPathPoint& Append(TPathXY userend);
    // The point appended last; the path must not be empty.
    TPathPoint& back() { return block_->points[static_cast<size_t>(length_ - 1)]; }

    Saved Save() const;
    void Restore(Saved saved);
    // Hands the points to a painted path record and leaves the path empty.
    TPathPoints Take();
    void Release();

private:
    std::shared_ptr<Block> block_;
    int32_t length_ = 0;
};

}  // namespace halvora
