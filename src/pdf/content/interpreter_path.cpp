// The shared block of the path under construction. Saved states on the q stack that share the
// block never reach beyond the current length (a restore takes the newest saved state, and every
// older one was at most as long when it was saved), so points beyond it may be overwritten.
#include "pdf/content/interpreter_path.h"

#include <utility>

namespace halvora {

TPathPoint& PathUnderConstruction::Append() {
    if (!points_) points_ = std::make_shared<std::vector<TPathPoint>>();
    auto& points = *points_;
    if (points.size() > static_cast<size_t>(length_)) points.resize(static_cast<size_t>(length_));
    points.emplace_back();
    ++length_;
    return points.back();
}

PathUnderConstruction::Saved PathUnderConstruction::Save() const {
    if (length_ == 0) return {};
    return Saved{points_, length_};
}

void PathUnderConstruction::Restore(Saved saved) {
    points_ = std::move(saved.points);
    length_ = points_ ? saved.length : 0;
}

// The record gets a block of exactly its length (a grown block is up to twice as long, and a
// page holds many thousands of paths); a block nobody else holds is kept for the next path.
std::vector<TPathPoint> PathUnderConstruction::Take() {
    std::vector<TPathPoint> taken;
    if (points_ && length_ > 0) {
        taken.reserve(static_cast<size_t>(length_));
        taken.assign(points_->begin(), points_->begin() + length_);
    }
    Release();
    return taken;
}

void PathUnderConstruction::Release() {
    if (points_ && points_.use_count() == 1) {
        points_->clear();
    } else {
        points_.reset();
    }
    length_ = 0;
}

}  // namespace halvora
