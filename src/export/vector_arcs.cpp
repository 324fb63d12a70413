#include "export/vector_arcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvora {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The angle brought into [0, 2 pi).
double Turn(double angle) {
    double a = std::fmod(angle, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a;
}

}  // namespace

CircleFit FitCircle(double x1, double y1, double x2, double y2, double x3, double y3) {
    CircleFit fit;
    const double d = x1 * y2 + x2 * y3 + x3 * y1 - x1 * y3 - x2 * y1 - x3 * y2;
    if (std::fabs(d) <= 1e-8) return fit;
    const double s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2, s3 = x3 * x3 + y3 * y3;
    fit.cx = (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / (2 * d);
    fit.cy = (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / (2 * d);
    fit.radius = std::hypot(x1 - fit.cx, y1 - fit.cy);
    const double a1 = std::atan2(y1 - fit.cy, x1 - fit.cx);
    const double a3 = std::atan2(y3 - fit.cy, x3 - fit.cx);
    // Which side of the way from the start to the middle the end lies on: left turns run
    // counter-clockwise.
    const double phi = std::atan2(y2 - y1, x2 - x1);
    const double w = std::sin(-phi) * (x3 - x1) + std::cos(-phi) * (y3 - y1);
    // The sweep counts the way round through the middle point, also across the angle's jump at
    // pi and beyond a half circle, where the arcsine of the chord would give the other arc.
    double sweep = 0;
    if (w > 0) {
        fit.winkel1 = a1;
        sweep = Turn(a3 - a1);
    } else {
        fit.winkel1 = a3;
        sweep = Turn(a1 - a3);
    }
    fit.winkel2 = fit.winkel1 + sweep;
    fit.bulge = (w > 0 ? 1 : -1) * std::tan(sweep / 4);
    fit.ok = sweep > 0 && fit.bulge != 0 && std::isfinite(fit.bulge) && std::isfinite(fit.radius);
    if (!fit.ok) fit = CircleFit{};
    return fit;
}

namespace {

// Whether one of the m + 1 arc points winkel1 + t (winkel2 - winkel1) / m lies closer than e to
// (x, y). The distance grows with the angle between them, so only the points next to the
// point's own angle and the two ends need a look.
bool NearArc(const CircleFit& fit, int32_t m, double e, double x, double y) {
    const double step = (fit.winkel2 - fit.winkel1) / m;
    auto within = [&](int32_t t) {
        const double phi = fit.winkel1 + t * step;
        return std::hypot(fit.cx + fit.radius * std::cos(phi) - x, fit.cy + fit.radius * std::sin(phi) - y) < e;
    };
    if (within(0) || within(m)) return true;
    if (x == fit.cx && y == fit.cy) return false;  // every arc point is as far as the first
    const double u = Turn(std::atan2(y - fit.cy, x - fit.cx) - fit.winkel1) / step;
    if (!(u < m)) return false;
    const auto below = static_cast<int32_t>(std::floor(u));
    return within(below) || within(std::min(below + 1, m));
}

// Whether every test point of the pieces s ... j lies close to the fitted arc.
bool RunOnArc(const std::vector<Tmypoi>& p, size_t s, size_t j, const CircleFit& fit, const ArcOptions& o) {
    for (size_t q = s; q < j; ++q) {
        const double dx = (p[q + 1].x - p[q].x) / o.linePoints, dy = (p[q + 1].y - p[q].y) / o.linePoints;
        for (int32_t k = 0; k <= o.linePoints; ++k) {
            if (!NearArc(fit, o.arcPoints, o.deviation, p[q].x + dx * k, p[q].y + dy * k)) return false;
        }
    }
    return true;
}

// Distance from (x, y) to the straight piece from a to b.
double PieceDistance(const Tmypoi& a, const Tmypoi& b, double x, double y) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

// The other way round: every one of the m + 1 arc points lies closer than e to the pieces s ... j,
// so that an arc never bulges out or sweeps round where the run's points do not go.
bool ArcOnRun(const std::vector<Tmypoi>& p, size_t s, size_t j, const CircleFit& fit, const ArcOptions& o) {
    // Arc points a tenth of the deviation apart, each within the deviation less half that step:
    // then the whole arc between them lies within the deviation too.
    const double sweep = fit.winkel2 - fit.winkel1;
    const double length = fit.radius * sweep;
    const double wanted = o.deviation > 0 ? std::ceil(length / (o.deviation / 10)) : 0;
    const auto count = static_cast<int32_t>(std::clamp(wanted, static_cast<double>(o.arcPoints), 200000.0));
    const double step = sweep / count;
    const double reach = o.deviation - length / count / 2;
    if (reach <= 0) return false;
    size_t near = s;  // arc points follow the run: start the search where the last one was found
    for (int32_t t = 0; t <= count; ++t) {
        const double phi = fit.winkel1 + t * step;
        const double x = fit.cx + fit.radius * std::cos(phi), y = fit.cy + fit.radius * std::sin(phi);
        bool found = PieceDistance(p[near], p[near + 1], x, y) < reach;
        for (size_t q = s; q < j && !found; ++q) {
            if (PieceDistance(p[q], p[q + 1], x, y) < reach) {
                found = true;
                near = q;
            }
        }
        if (!found) return false;
    }
    return true;
}

// The run's points go round the centre one way only, from the arc's start to its end: a run that
// turns back or goes past its own start is no arc, however close to the circle its points lie.
bool RunGoesOneWay(const std::vector<Tmypoi>& p, size_t s, size_t j, const CircleFit& fit, const ArcOptions& o) {
    const double sweep = fit.winkel2 - fit.winkel1;
    const bool counter = fit.bulge > 0;  // the run goes from winkel1 to winkel2, else back
    const double slack = std::min(std::numbers::pi / 4, o.deviation / fit.radius);
    double last = -slack;
    for (size_t q = s; q <= j; ++q) {
        const double phi = std::atan2(p[q].y - fit.cy, p[q].x - fit.cx);
        double u = counter ? Turn(phi - fit.winkel1) : Turn(fit.winkel2 - phi);
        if (u > sweep + (kTwoPi - sweep) / 2) u -= kTwoPi;  // just behind the start
        if (u < last - slack || u > sweep + slack) return false;
        last = std::max(last, u);
    }
    return true;
}

CircleFit FitRun(const std::vector<Tmypoi>& p, size_t s, size_t j) {
    const size_t mid = s + (j - s) / 2;
    return FitCircle(p[s].x, p[s].y, p[mid].x, p[mid].y, p[j].x, p[j].y);
}

void ArcsOf(tpoly& poly, const ArcOptions& o) {
    std::vector<Tmypoi>& p = poly.ps;
    for (Tmypoi& v : p) v.delit = false;
    const size_t a = p.size();
    size_t s = 0;
    while (s + 3 + 1 <= a) {
        size_t j = s + 3;
        bool accepted = true;
        while (accepted && j + 1 <= a) {
            const CircleFit fit = FitRun(p, s, j);
            accepted = fit.ok && RunGoesOneWay(p, s, j, fit, o) && RunOnArc(p, s, j, fit, o) && ArcOnRun(p, s, j, fit, o);
            if (accepted) ++j;
        }
        if (j > a - 1) j = a - 1;
        if (!accepted) --j;
        if (j < s + 3) {
            ++s;
            continue;
        }
        const CircleFit fit = FitRun(p, s, j);
        if (!fit.ok) {
            ++s;
            continue;
        }
        for (size_t q = s + 1; q < j; ++q) p[q].delit = true;
        p[s].writebulge = true;
        p[s].bulge = fit.bulge;
        s = j;
    }
}

}  // namespace

bool RecogniseArcs(std::vector<tpoly>& polys, const ArcOptions& options, RecognitionSink& sink) {
    ArcOptions o = options;
    o.arcPoints = std::max(o.arcPoints, 1);
    o.linePoints = std::max(o.linePoints, 1);
    for (tpoly& poly : polys) {
        if (sink.cancelled()) return false;
        ArcsOf(poly, o);
    }
    return true;
}

}  // namespace halvora
