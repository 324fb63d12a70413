#include "export/stroke_dashes.h"

#include "model/page_object.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Walks the pattern along one subpath at a time, cutting the dashes out of its pieces.
class DashWalker {
public:
    DashWalker(const PageDashPattern& pattern, size_t maxDashes) : pattern_(pattern), max_(maxDashes) {}

    void StartSubpath(DashPoint at) {
        EndSubpath();
        // The phase is where in the pattern the subpath begins.
        double period = 0;
        for (const double d : pattern_.lengths) period += d;
        double phase = std::fmod(pattern_.phase, period);
        if (phase < 0) phase += period;
        index_ = 0;
        on_ = true;
        left_ = pattern_.lengths[0];
        // A dash of length 0 where the pattern begins stays (a dot); one that ends there does not.
        while (phase > left_ || (phase == left_ && left_ > 0)) {
            phase -= left_;
            Next();
        }
        left_ -= phase;
        at_ = at;
        if (on_) Add(at);
    }

    // A straight piece from the current point; false once too many dashes were made.
    bool LineTo(DashPoint to) {
        const double dx = to.x - at_.x, dy = to.y - at_.y;
        const double length = std::hypot(dx, dy);
        if (!std::isfinite(length)) return false;
        drew_ = true;
        double done = 0;
        while (length - done > left_) {
            done += left_;
            const DashPoint cut{at_.x + dx * done / length, at_.y + dy * done / length};
            // The cut ends a dash, or starts one after a gap.
            Add(cut);
            if (on_ && !Emit()) return false;
            Next();
        }
        left_ -= length - done;
        at_ = to;
        if (on_) Add(to);
        return true;
    }

    bool EndSubpath() {
        // A subpath of a lone move draws nothing.
        const bool ok = !on_ || current_.empty() || !drew_ || Emit();
        drew_ = false;
        current_.clear();
        return ok;
    }

    std::vector<std::vector<DashPoint>> Take() { return std::move(dashes_); }

private:
    void Next() {
        index_ = (index_ + 1) % pattern_.lengths.size();
        on_ = !on_;
        left_ = pattern_.lengths[index_];
    }

    // A point of the dash, unless it repeats the last (a cut at a corner).
    void Add(DashPoint p) {
        if (current_.empty() || current_.back().x != p.x || current_.back().y != p.y) current_.push_back(p);
    }

    bool Emit() {
        if (dashes_.size() >= max_) return false;
        if (current_.size() == 1) current_.push_back(current_.front());  // a dash of length 0
        dashes_.push_back(std::move(current_));
        current_.clear();
        return true;
    }

    const PageDashPattern& pattern_;
    size_t max_;
    size_t index_ = 0;
    bool on_ = true;
    bool drew_ = false;  // the subpath has a segment
    double left_ = 0;  // of the current dash or gap
    DashPoint at_;
    std::vector<DashPoint> current_;  // the dash being drawn, or the start of the next after a gap
    std::vector<std::vector<DashPoint>> dashes_;
};

// A cubic's points at even steps, enough that the chords stay within `flatness` of the curve: a
// chord of a step of 1/n strays at most 3/4 |second difference| / n^2.
template <class Add>
bool FlattenCubic(DashPoint a, DashPoint b, DashPoint c, DashPoint d, double flatness, Add add) {
    const double ddx = std::max(std::fabs(a.x - 2 * b.x + c.x), std::fabs(b.x - 2 * c.x + d.x));
    const double ddy = std::max(std::fabs(a.y - 2 * b.y + c.y), std::fabs(b.y - 2 * c.y + d.y));
    const double want = std::ceil(std::sqrt(0.75 * std::hypot(ddx, ddy) / flatness));
    const int n = std::isfinite(want) ? static_cast<int>(std::clamp(want, 1.0, 1000.0)) : 1;
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, s = 1 - t;
        const double w0 = s * s * s, w1 = 3 * s * s * t, w2 = 3 * s * t * t, w3 = t * t * t;
        if (!add(DashPoint{w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y}))
            return false;
    }
    return true;
}

}  // namespace

PageDashPattern DashPatternOnPage(const TPathPoint& e) {
    PageDashPattern out;
    const std::vector<float>& dash = DashLengths(e);
    double total = 0;
    for (const float d : dash) total += std::max(0.0f, d);
    if (!(total > 0) || !std::isfinite(total)) return out;
    // The lengths are in user space: scaled to the page as the line width is.
    const double scale = e.style->linewidth > 0 && e.style->pagewidth > 0 ? static_cast<double>(e.style->pagewidth) / e.style->linewidth : 1.0;
    for (int pass = 0; pass < (dash.size() % 2 == 1 ? 2 : 1); ++pass) {
        for (const float d : dash) out.lengths.push_back(std::max(0.0f, d) * scale);
    }
    out.phase = e.style->dashphase * scale;
    return out;
}

std::optional<std::vector<std::vector<DashPoint>>> DashesAlongPath(std::span<const TPathPoint> path,
                                                                   const PageDashPattern& pattern, double flatness,
                                                                   size_t maxDashes) {
    double period = 0;
    for (const double d : pattern.lengths) period += d;
    if (!(period > 0) || !std::isfinite(period) || !(flatness > 0)) return std::nullopt;
    DashWalker walker(pattern, maxDashes);
    for (size_t i = 0; i < path.size(); ++i) {
        const TPathPoint& e = path[i];
        const DashPoint end{e.endx, e.endy};
        if (!e.draws) {
            if (!walker.EndSubpath()) return std::nullopt;
            walker.StartSubpath(end);
            continue;
        }
        if (i == 0) walker.StartSubpath(end);
        bool ok = true;
        if (e.curve && !e.closes) {
            const TPathXY s = SegmentStart(path, i);
            ok = FlattenCubic({s.x, s.y}, {e.c1x, e.c1y}, {e.c2x, e.c2y}, end, flatness,
                              [&](DashPoint p) { return walker.LineTo(p); });
        } else {
            ok = walker.LineTo(end);
        }
        if (!ok) return std::nullopt;
    }
    if (!walker.EndSubpath()) return std::nullopt;
    return walker.Take();
}

}  // namespace halvora
