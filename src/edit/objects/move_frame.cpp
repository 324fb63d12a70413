#include "edit/objects/move_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <system_error>

namespace halvora {

namespace {

using Matrix = std::array<double, 6>;

// Rounds v to seven significant digits, the precision of a single.
double SevenDigits(double v) {
    if (v == 0 || !std::isfinite(v)) return v;
    const double scale = std::pow(10.0, 6 - std::floor(std::log10(std::fabs(v))));
    return std::round(v * scale) / scale;
}

Matrix Digits(const TMatrixx& m) {
    Matrix out{};
    for (size_t i = 0; i < 6; ++i) out[i] = SevenDigits(m[i]);
    return out;
}

// p x q in the order of cm: the point goes through p first.
Matrix Multiply(const Matrix& p, const Matrix& q) {
    return {p[0] * q[0] + p[1] * q[2], p[0] * q[1] + p[1] * q[3], p[2] * q[0] + p[3] * q[2],
            p[2] * q[1] + p[3] * q[3], p[4] * q[0] + p[5] * q[2] + q[4], p[4] * q[1] + p[5] * q[3] + q[5]};
}

std::optional<Matrix> Inverse(const Matrix& a) {
    const double det = a[0] * a[3] - a[1] * a[2];
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const Matrix inverse{a[3] / det, -a[1] / det, -a[2] / det, a[0] / det, (a[2] * a[5] - a[3] * a[4]) / det,
                         (a[1] * a[4] - a[0] * a[5]) / det};
    if (!std::all_of(inverse.begin(), inverse.end(), [](double v) { return std::isfinite(v); })) return std::nullopt;
    return inverse;
}

// Linear entries that are rounding noise beside the others are 0.
void DropNoise(Matrix& m) {
    const double size = std::max({std::fabs(m[0]), std::fabs(m[1]), std::fabs(m[2]), std::fabs(m[3])});
    for (size_t i = 0; i < 4; ++i) {
        if (std::fabs(m[i]) < 1e-12 * size) m[i] = 0;
    }
}

// a x a^-1, its translation worked out as (a's translation x (x - 1) + x's translation) under the
// inverse of a's linear part: the move of a plain shift is that shift alone, without the
// cancellation of a's own translation against itself.
std::optional<Matrix> Conjugate(const Matrix& a, const Matrix& x) {
    const std::optional<Matrix> inverse = Inverse({a[0], a[1], a[2], a[3], 0, 0});
    if (!inverse) return std::nullopt;
    Matrix m = Multiply(Multiply({a[0], a[1], a[2], a[3], 0, 0}, x), *inverse);
    const double tx = a[4] * (x[0] - 1) + a[5] * x[2] + x[4];
    const double ty = a[4] * x[1] + a[5] * (x[3] - 1) + x[5];
    m[4] = tx * (*inverse)[0] + ty * (*inverse)[2];
    m[5] = tx * (*inverse)[1] + ty * (*inverse)[3];
    DropNoise(m);
    if (!std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); }) || !Inverse(m)) return std::nullopt;
    return m;
}

std::string Text(const Matrix& m) {
    std::string s = " \r";
    for (const double v : m) s += FrameNumberText(v) + " ";
    return s + "cm\r\n";
}

}  // namespace

std::string FrameNumberText(double v) {
    if (!std::isfinite(v) || std::fabs(v) < 1e-12) return "0";
    // The shortest text that gives the double back exactly: a reader multiplying it out meets
    // the pixel edges the source's numbers meet, where a digit fewer may fall short of one.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::vector<ContentInsertion> MoveFrameTexts::Insertions(const TMatrixx& matrix0, const TMatrixx& x, int32_t from,
                                                         int32_t end, int64_t order) {
    if (!key_ || key_->first != matrix0 || key_->second != x) {
        key_ = {matrix0, x};
        before_.clear();
        after_.clear();
        const Matrix a = Digits(matrix0);
        const Matrix moved = Digits(x);
        const std::optional<Matrix> back = Inverse(moved);
        const std::optional<Matrix> m = Conjugate(a, moved);
        const std::optional<Matrix> undo = back ? Conjugate(a, *back) : std::nullopt;
        if (m && undo) {
            before_ = Text(*m);
            after_ = Text(*undo);
        }
    }
    if (before_.empty() || from > end) return {};
    return {{from, order, before_}, {end, order + 1, after_}};
}

}  // namespace halvora
