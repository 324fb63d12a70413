/*
 * Works out which characters of a page a mouse rectangle touches, and paints them blue or derives
 * a caret from them. CharacterBoxes gives each character a pixel box; MarkTextLineBand joins the
 * boxes on the touched lines into a band, which PaintTextMarking needs beforehand to tell first,
 * middle and last lines apart. Painting follows the page's clip from record to record, so the
 * records must be visited in page order. DrawReflowLimits is separate and depends only on focus
 * and the cursor's page.
 */
#include "render/text_marking.h"

#include "model/document_state.h"
#include "model/text_showing_measure.h"
#include "render/path_painter.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace halvora {

namespace {

// Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// Values that are not finite become 0, which keeps the later integer casts defined.
double RoundEven(double v) { return std::isfinite(v) ? std::nearbyint(v) : 0; }

constexpr double kDegree = std::numbers::pi / 180;

// Text that runs along the lines: only there may a marking run on to a line's ends.
bool RunsAlongLines(const ttext& t) { return t.alpha == 0 || t.alpha == 180 || t.alpha == -180; }

bool IsTextOf(const ttext& t, int32_t page) { return t.page == page && t.objtyp == kObjText && t.textobj; }

PixelBox MarkingRectangle(const TextMarkingState& s) {
    return {static_cast<double>(std::min(s.textmarkingsx, s.textmarkingsx2)),
            static_cast<double>(std::min(s.textmarkingsy, s.textmarkingsy2)),
            static_cast<double>(std::max(s.textmarkingsx, s.textmarkingsx2)),
            static_cast<double>(std::max(s.textmarkingsy, s.textmarkingsy2))};
}

bool OverlapsVertically(const PixelBox& c, const PixelBox& r) { return c.top <= r.bottom && c.bottom >= r.top; }

// The font's descent stretches the box down to the descenders, then a twentieth is added on
// either side.
PixelBox MarkedBox(PixelBox c, float descent) {
    // Each step works on the box the step before left. With top 100, bottom 120 and descent -200,
    // k is 0.2: top moves to 104, bottom to 123.2, then top to 103.04 and bottom to about 124.21.
    const double k = std::abs(descent) / 1000.0;
    c.top += (c.bottom - c.top) * k;
    c.bottom += (c.bottom - c.top) * k;
    c.top -= (c.bottom - c.top) / 20;
    c.bottom += (c.bottom - c.top) / 20;
    return c;
}

// A record without a valid font gets -100, a tenth of the box height; MarkedBox takes the absolute
// value, so the sign does not matter.
float DescentOf(const DocumentState& doc, const ttext& t) {
    if (t.fontnr < 0 || static_cast<uint32_t>(t.fontnr) >= doc.fontrecords.fonts.count) return -100;
    return doc.fontrecords.fonts[static_cast<uint32_t>(t.fontnr)].descent;
}

// The clip in force at each record of a page, followed through its q/Q markers and clipping
// paths, in pixels of the page picture; nothing while the whole page is open.
class ClipFollower {
public:
    // Page y runs up and picture y runs down: at scale 2, with box.y1 0 and height 1584, page y
    // 100 lands on pixel 1384.
    ClipFollower(const TPageBox& box, double scale, int32_t height)
        : topixels_(scale, 0, 0, -scale, -box.x1 * scale, height + box.y1 * scale) {}

    void Pass(const ttext& t) {
        if (t.objtyp != kObjPath) return;
        if (t.saveclippath) {
            saved_.push_back(clip_);
        } else if (t.restoreclippath) {
            // A restore without a matching save leaves the clip as it is.
            if (!saved_.empty()) {
                clip_ = std::move(saved_.back());
                saved_.pop_back();
            }
        } else if (t.setclip != 0 && !t.issh) {
            // A new clipping path can only narrow the clip in force; the first one replaces the
            // open page.
            const QPainterPath path = topixels_.map(RecordPath(t, t.setclip != 1));
            clip_ = clip_ ? clip_->intersected(path) : path;
        }
    }
    const std::optional<QPainterPath>& Current() const { return clip_; }

private:
    QTransform topixels_;
    std::optional<QPainterPath> clip_;
    std::vector<std::optional<QPainterPath>> saved_;
};

}  // namespace

// Walks the run with a running offset (gx, gy) from the record's position and takes two opposite
// corners per character, one before and one after its advance. The offset starts one text height
// below yp: with yp 700, height 12, box.y1 0, scale 1 and a 792 pixel page, unrotated text gets
// boxes from 92 to 104.
std::vector<PixelBox> CharacterBoxes(const ttext& t, const TPageBox& box, double scale, int32_t height,
                                     ScreenFontMeasure& measure) {
    std::vector<PixelBox> boxes;
    if (!t.textobj) return boxes;
    const ttextobj& o = *t.textobj;
    const size_t n = o.disptext.size();
    boxes.reserve(n);
    const double sa = std::sin(t.alpha * kDegree), ca = std::cos(t.alpha * kDegree);
    const double th = o.hscaling / 100.0;
    const int32_t pixelheight = std::max(1, static_cast<int32_t>(RoundEven(t.hoch)));
    double gx = 0, gy = -t.hoch;
    for (size_t i = 0; i < n; ++i) {
        const double x0 = RoundEven((gx + t.xp - box.x1) * scale);
        const double y0 = height - RoundEven((t.yp - box.y1 + gy) * scale);
        if (!o.wids.empty()) {
            // The extra spacing after a character widens its box, except for the last one, which
            // has nothing following it.
            const double add = i + 1 < n && i < o.adds.size() ? o.adds[i] : 0;
            const double w = ((i < o.wids.size() ? o.wids[i] : 0) + add) * th;
            gx += w * o.matrix2[0];
            gy += w * o.matrix2[1];
        } else {
            // Without stored widths the screen font measures the advance, which then follows the
            // text's angle. The pixel height passed to it is at least 1.
            const double adv = measure.CharWidth(u"", false, false, pixelheight, o.disptext[i]);
            gx += ca * adv;
            gy += sa * adv;
        }
        const double x1 = RoundEven((gx - sa * t.hoch + t.xp - box.x1) * scale);
        const double y1 = height - RoundEven((ca * t.hoch + t.yp - box.y1 + gy) * scale);
        // Rotated text can put either corner first, so both are sorted to keep left <= right and
        // top <= bottom.
        boxes.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
    }
    return boxes;
}

PixelBox MarkTextLineBand(DocumentState& doc, int32_t page, const TPageBox& box, double scale, int32_t height,
                          const TextMarkingState& state) {
    // The inverted limits give way to the first box found. If none is found they stay, and the
    // tests against the band in PaintTextMarking then fail for page coordinates, so no line is
    // marked beyond the rectangle.
    PixelBox band{9999999, 9999999, -9999999, -9999999};
    if (state.blockmode || state.texteditmarking) return band;
    const PixelBox rect = MarkingRectangle(state);
    for (uint32_t k = 0; k < doc.texte.count; ++k) {
        const ttext& t = doc.texte[k];
        if (!IsTextOf(t, page)) continue;
        for (const PixelBox& c : CharacterBoxes(t, box, scale, height, doc.screenfont)) {
            if (!OverlapsVertically(c, rect)) continue;
            band.left = std::min(band.left, c.left);
            band.top = std::min(band.top, c.top);
            band.right = std::max(band.right, c.right);
            band.bottom = std::max(band.bottom, c.bottom);
        }
    }
    return band;
}

void PaintTextMarking(DocumentState& doc, QPainter& painter, int32_t page, const TPageBox& box, double scale,
                      double dpi, double zoom, int32_t height, const TextMarkingState& state, const PixelBox& band,
                      TextMarkingResult& result) {
    // Only the marks are reset here; the caret keeps its earlier value unless a character is hit
    // below.
    result.textmark.clear();
    if (!state.textmarking && !state.texteditmarking) return;
    if (!state.splittextobject && state.texteditmarking && state.cursorpage != page) return;
    // The rectangle's pixels belong to one page: the same pixels on the others mark nothing.
    if (state.textmarking && state.markingpage >= 1 && state.markingpage != page) return;
    const PixelBox rect = MarkingRectangle(state);
    const double inch = dpi * zoom / 100;
    int32_t onpage = -1;
    ClipFollower clip(box, scale, height);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 255));
    for (uint32_t k = 0; k < doc.texte.count; ++k) {
        const ttext& t = doc.texte[k];
        if (t.page != page) continue;
        // Every record of the page counts, paths and pictures included, so this must stay ahead of
        // the text test; the same holds for passing the record to the clip.
        ++onpage;
        clip.Pass(t);
        if (!IsTextOf(t, page)) continue;
        // A marking shows what the page shows: characters outside the text's clip are not marked,
        // and the blue stays inside it.
        const std::optional<QPainterPath> visible = state.textmarking ? clip.Current() : std::nullopt;
        if (visible) {
            painter.setClipPath(*visible);
        } else {
            // The clip of the previous text would otherwise still apply to this one.
            painter.setClipping(false);
        }
        const bool along = RunsAlongLines(t);
        const std::vector<PixelBox> boxes = CharacterBoxes(t, box, scale, height, doc.screenfont);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const PixelBox& c = boxes[i];
            // With a rectangle from x 200 to 300 over three lines, the first line is marked from
            // 200 to its end, the middle one wholly, and the last from its start to 300. Rotated
            // text has neither extension and must meet the rectangle itself.
            const bool abovelast = along && c.bottom < band.bottom;
            const bool belowfirst = along && c.top > band.top;
            if (!OverlapsVertically(c, rect) || !(rect.right >= c.left || abovelast) ||
                !(rect.left <= c.right || belowfirst))
                continue;
            if (visible && !visible->intersects(QRectF(c.left, c.top, c.right - c.left, c.bottom - c.top))) continue;
            const PixelBox m = MarkedBox(c, DescentOf(doc, t));
            if (state.textmarking) {
                painter.drawRect(QRectF(m.left, m.top, m.right - m.left, m.bottom - m.top));
                // Marks are kept in inches, independent of zoom: at 96 dpi and zoom 150 an inch is
                // 144 pixels, so pixel 288 is stored as 2.
                const auto l = static_cast<float>(m.left / inch), r = static_cast<float>(m.right / inch);
                const auto tp = static_cast<float>(m.top / inch), b = static_cast<float>(m.bottom / inch);
                // Corner order is top left, top right, bottom left, bottom right, not a walk
                // around the box.
                result.textmark.push_back(TTextMark{l, tp, r, tp, l, b, r, b});
            } else {
                const bool after = rect.left >= (m.left + m.right) / 2;
                CaretPlace caret;
                caret.object = state.splittextobject ? static_cast<int32_t>(k) : onpage;
                caret.x = static_cast<int32_t>(RoundEven(after ? m.right : m.left));
                caret.y = static_cast<int32_t>(RoundEven(m.top));
                caret.height = static_cast<int32_t>(RoundEven(m.bottom - m.top + 1));
                // The position is the index of the character before the caret: a click on the left
                // half of character 0 gives -1, on its right half 0. If several characters are
                // hit, the last one decides.
                caret.position = static_cast<int32_t>(i) - (after ? 0 : 1);
                result.caret = caret;
            }
        }
    }
    painter.restore();
}

void DrawReflowLimits(QPainter& painter, int32_t page, double scale, int32_t width, int32_t height,
                      const TextMarkingState& state, TextMarkingResult& result) {
    // The flag is set even when nothing is drawn, so the result tells whether this paint left
    // guides on the page.
    result.lastpaintwashilight = state.viewhasfocus && state.cursorpage == page;
    if (!result.lastpaintwashilight) return;
    auto px = [scale](float v) { return RoundEven(v * scale); };
    const double xs[] = {px(state.maxflowx), px(state.maxflowx) + 2, px(state.maxflowx2), px(state.maxflowx2) - 2};
    const double ys[] = {px(state.maxflowy), px(state.maxflowy) + 2, px(state.maxflowy2), px(state.maxflowy2) + 2};
    painter.save();
    // A pen of width 0 is cosmetic: the line stays one pixel wide under any transform.
    painter.setPen(QPen(QColor(255, 0, 0), 0));
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const double x : xs) painter.drawLine(QPointF(x, 0), QPointF(x, height));
    for (const double y : ys) painter.drawLine(QPointF(0, y), QPointF(width, y));
    painter.restore();
}

}  // namespace halvora
