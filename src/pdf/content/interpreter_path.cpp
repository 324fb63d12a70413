// The shared block of the path under construction. Saved states on the q stack that share the
// block never reach beyond the current length (a restore takes the newest saved state, and every
// older one was at most as long when it was saved), so points beyond it may be overwritten.
#include "pdf/content/interpreter_path.h"

#include <utility>

namespace halvora {

TPathPoint& PathUnderConstruction::Append(TPathXY userend) {
    if (!block_) block_ = std::make_shared<Block>();
    auto& points = block_->points;
    auto& userends = block_->userends;
    if (points.size() > static_cast<size_t>(length_)) {
        points.resize(static_cast<size_t>(length_));
        userends.resize(static_cast<size_t>(length_));
    }
    points.emplace_back();
    userends.push_back(userend);
    ++length_;
    return points.back();
}

PathUnderConstruction::Saved PathUnderConstruction::Save() const {
    if (length_ == 0) return {};
    return Saved{block_, length_};
}

void PathUnderConstruction::Restore(Saved saved) {
    block_ = std::move(saved.block);
    length_ = block_ ? saved.length : 0;
}

// The record gets a block of exactly its length (a grown block is up to twice as long, and a
// page holds many thousands of paths); a block nobody else holds is kept for the next path.
TPathPoints PathUnderConstruction::Take() {
    TPathPoints taken(points());
    Release();
    return taken;
}

void PathUnderConstruction::Release() {
    if (block_ && block_.use_count() == 1) {
        block_->points.clear();
        block_->userends.clear();
    } else {
        block_.reset();
    }
    length_ = 0;
}

}  // namespace halvora
