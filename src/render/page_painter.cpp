/*
 * Paints one page upright into a bitmap: content is interpreted into records when that is still
 * due, the pixel size is worked out, and the records are drawn, then text marking and annotations
 * over them, before the bitmap is trimmed to the window wanted. Rotation stays out of the
 * painting; printing turns the finished picture afterwards. The document's inpaint flag keeps a
 * second paint from starting inside a running one. When the interpretation asks for another run,
 * nothing is drawn and the caller has to start the paint again.
 */
#include "render/page_painter.h"

#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/page_content.h"
#include "pdf/file/page_tree.h"
#include "platform/resident_pages.h"
#include "render/annotation_painter.h"
#include "render/object_painter.h"
#include "render/text_marking.h"
#include "render/visible_part.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Interpretations a page may ask for before painting gives up on it.
constexpr int kMaxInterpretations = 4;

// Clears the painting flag on every way out.
class PaintGuard {
public:
    // The flag is a plain bool, not a counter, so guards must not nest: PaintPage tests it before
    // making one, as the inner guard would clear it too early.
    explicit PaintGuard(DocumentState& doc) : doc_(doc) { doc_.flags.inpaint = true; }
    ~PaintGuard() { doc_.flags.inpaint = false; }
    PaintGuard(const PaintGuard&) = delete;
    PaintGuard& operator=(const PaintGuard&) = delete;

private:
    DocumentState& doc_;
};

// Interprets the page when it is not yet; false when the interpretation asks to be run again.
bool EnsureInterpreted(DocumentState& doc, int32_t page, bool releasecontent) {
    TPageRec& rec = doc.pages[static_cast<size_t>(page - 1)];
    // Content that cannot be loaded also gives true: painting goes on with the records there are,
    // and the page stays uninterpreted, so the next paint tries again.
    if (rec.interpreted || !LoadPageContent(doc, rec)) return true;
    // Cleared first, so that a request left by an earlier run is not taken for one from this run.
    doc.interp.needloading = false;
    InterPretPage(doc, rec.content, rec.contentlen, page, false, false, nullptr, doc.texte, doc.Ltexte, false, false,
                  0, 0);
    // Looked up anew, since rec would dangle if the interpretation had made the page array move.
    TPageRec& after = doc.pages[static_cast<size_t>(page - 1)];
    if (doc.interp.needloading) {
        doc.interp.needloading = false;
        return false;
    }
    // Set only after a run that asked for no repeat; otherwise the next call interprets the page
    // again.
    after.interpreted = true;
    if (releasecontent) {
        ReleasePageContent(doc, after);
        // The file's pages that reading the content took go back with it: the picture is made
        // from the records, and what it still reads of the file comes back from the page cache.
        const std::span<const uint8_t> file = doc.fb.FileBytes();
        DropResidentFilePages(file.data(), file.size());
    }
    return true;
}

// Rows and columns painted around a part of the page where the page goes on, then cut off: the
// raster engine's antialiased clip comes out otherwise in a bitmap's edge rows when the clip
// crosses the edge, so a band's first row would differ from the same row of the whole page.
constexpr int32_t kPartMargin = 2;

// Keeps only `window` of the painted bitmap, without copying: the part shares the pixels of the
// painted image, which lives as long as the part.
void CutToWindow(TBitmapPart& bit, const QRect& window) {
    if (bit.image.isNull() || (window.x() == bit.startx && window.y() == bit.starty && window.size() == bit.image.size()))
        return;
    // Moved to the heap so the pixels outlive this function; the cleanup callback deletes the
    // image once the last QImage using them is gone. The start assumes four bytes per pixel: a
    // window at x 10 in a bitmap starting at 8 begins 8 bytes into the row. The old row stride is
    // kept, which skips the margins.
    auto* painted = new QImage(std::move(bit.image));
    uchar* first = painted->bits() + static_cast<qsizetype>(window.y() - bit.starty) * painted->bytesPerLine() +
                   4 * static_cast<qsizetype>(window.x() - bit.startx);
    bit.image = QImage(first, window.width(), window.height(), painted->bytesPerLine(), painted->format(),
                       [](void* image) { delete static_cast<QImage*>(image); }, painted);
    bit.startx = window.x();
    bit.starty = window.y();
}

}  // namespace

TPageBox PageBoxOf(const TPageRec& page) { return EffectivePageBox(page); }

// Rounds to whole pixels: 595 points at scale 4/3 are 793.33, so 793. Negative or non-finite
// products give 0, and the cap keeps the cast within int32_t.
int32_t PagePixels(double length, double scale) {
    const double v = std::nearbyint(length * scale);
    if (!std::isfinite(v) || v < 0) return 0;
    return static_cast<int32_t>(std::min(v, 1e9));
}

int32_t RotationState(int32_t rotate) {
    // Adding 360 brings negative angles into range: -90 becomes 270 and so state 1, while 450
    // becomes 90 and state 2. Angles that are no quarter turn count as upright.
    switch (((rotate % 360) + 360) % 360) {
        case 90: return 2;
        case 180: return 3;
        case 270: return 1;
        default: return 0;
    }
}

PaintPageResult PaintPage(DocumentState& doc, ViewHost& host, const PaintPageArgs& args, TBitmapPart& bit) {
    PaintPageResult result;
    if (doc.flags.inpaint || doc.opening.inopenfile) return result;
    PaintGuard guard(doc);
    // Pixels per point: 96 dpi at zoom 150 gives 96 / 72 * 1.5 = 2.
    const double scale = args.dpi / 72.0 * args.zoom / 100.0;
    const bool valid = args.page >= 1 && static_cast<uint32_t>(args.page) <= doc.pages.count;
    // A page number outside the document keeps this box and size: the caller gets a white bitmap,
    // with painted left false.
    TPageBox box{0, 0, kInvalidPageWidth, kInvalidPageHeight};
    int32_t w = kInvalidPageWidth, h = kInvalidPageHeight;
    if (valid) {
        doc.apage = &doc.pages[static_cast<size_t>(args.page - 1)];
        box = PageBoxOf(*doc.apage);
        doc.apage->pagebox = box;
        if (!EnsureInterpreted(doc, args.page, args.releasecontent)) {
            result.paintagain = true;
            return result;
        }
        w = PagePixels(box.x2 - box.x1, scale);
        h = PagePixels(box.y2 - box.y1, scale);
        TPageRec& rec = doc.pages[static_cast<size_t>(args.page - 1)];
        rec.pixwidth = w;
    }
    result.width = w;
    result.height = h;
    // An explicit window wins over the visible part; with neither, the whole page is painted.
    QRect wanted = args.window.value_or(QRect(0, 0, w, h));
    if (!args.window && args.visible && valid)
        wanted = UprightWindowOf(ClipPageBoxToVisiblePart(box, args.rotation, *args.visible, scale));
    const QRect window = wanted.intersected(QRect(0, 0, w, h));
    // A window starting at row 100 is painted from row 98, but one at row 0 gets no margin above,
    // because the page ends there.
    const QRect painted =
        valid ? window.adjusted(-kPartMargin, -kPartMargin, kPartMargin, kPartMargin).intersected(QRect(0, 0, w, h)) : window;
    if (!bit.Allocate(w, h, painted.width(), painted.height(), painted.x(), painted.y())) return result;
    bit.image.fill(Qt::white);
    if (!valid) return result;

    RenderContext rc;
    rc.dpi = args.dpi;
    rc.zoom = args.zoom;
    rc.width = w;
    rc.height = h;
    rc.opfx = box.x1;
    rc.opfy = box.y1;
    PaintSession session(doc, host, rc);
    session.thepage = args.page;
    {
        // The inner block ends this painter before CutToWindow moves the image away; a QImage must
        // not be moved while a painter is active on it.
        QPainter painter(&bit.image);
        PaintFormXObject(session, doc.texte, painter, bit, args.page, false);
        session.carriedclip = 0;  // the page's content ends it
        if (args.marking && args.marked) {
            // Marking is placed in pixels of the whole page, so the painter has to shift them by
            // where the bitmap starts.
            painter.setTransform(bit.StartTransform());
            const TextMarkingState& m = *args.marking;
            const PixelBox band = MarkTextLineBand(doc, args.page, box, scale, h, m);
            PaintTextMarking(doc, painter, args.page, box, scale, args.dpi, args.zoom, h, m, band, *args.marked);
            DrawReflowLimits(painter, args.page, scale, w, h, m, *args.marked);
        }
        if (args.annotations) PaintAnnotations(session, painter, bit, args.page, box);
    }
    CutToWindow(bit, window);
    host.SetStatusText(0, u"");
    result.painted = true;
    return result;
}

QImage TurnForOutput(const QImage& upright, int32_t state) {
    if (state == 0 || upright.isNull()) return upright;
    const int w = upright.width(), h = upright.height();
    // One fixed 32-bit format lets the loop below move each pixel as a single QRgb.
    const QImage src = upright.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(state == 3 ? w : h, state == 3 ? h : w, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            int nx = 0, ny = 0;
            switch (state) {
                // State 1 turns counterclockwise and state 2 clockwise: in a picture 3 wide and 2
                // high, the top right pixel (2, 0) goes to (0, 0) in state 1, and the top left one
                // goes to (1, 0) in state 2.
                case 1: nx = y; ny = w - 1 - x; break;
                case 2: nx = h - 1 - y; ny = x; break;
                default: nx = w - 1 - x; ny = h - 1 - y; break;
            }
            reinterpret_cast<QRgb*>(out.scanLine(ny))[nx] = row[x];
        }
    }
    return out;
}

bool PrintPage(DocumentState& doc, ViewHost& host, int32_t page, QPaintDevice& device, int32_t x, int32_t y,
               double printzoom) {
    PaintPageArgs args;
    args.page = page;
    // The resolution is divided by printzoom and the drawn size multiplied by it: on a 600 dpi
    // device with printzoom 2 the page is painted at 300 dpi and each pixel covers 2 by 2 device
    // dots. The lower bound avoids dividing by zero.
    args.dpi = device.logicalDpiX() > 0 ? device.logicalDpiX() / std::max(printzoom, 1e-6) : 72;
    TBitmapPart bit;
    const PaintPageResult r = PaintPage(doc, host, args, bit);
    // Has to come before the page array is indexed, because PaintPage is what checks the page
    // number.
    if (!r.painted) return false;
    const int32_t state = RotationState(doc.pages[static_cast<size_t>(page - 1)].rotate);
    const QImage out = TurnForOutput(bit.image, state);
    QPainter p(&device);
    p.drawImage(QRectF(x, y, std::trunc(out.width() * printzoom), std::trunc(out.height() * printzoom)), out);
    return true;
}

// Gives the rectangle to fill within an area q wide and s high. A negative x0 or y0 leaves a gap
// of that size, and state decides which side it falls on. For the quarter turns, states 1 and 2,
// y0 and ph govern the width, x0 and pw the height.
QRect PlaceLargePageWindow(int32_t q, int32_t s, int32_t pw, int32_t ph, int32_t x0, int32_t y0, int32_t state) {
    int32_t sx = 0, sy = 0, w = 0, h = 0;
    switch (state) {
        case 1:
            if (y0 < 0) {
                // The gap is on the right here: q 100, y0 -30 and ph 60 give w = min(70, 60) = 60
                // and sx = 10, ending at 70. State 2 puts it on the left, with sx = 30.
                w = std::min(q + y0, ph);
                sx = q + y0 - w;
            } else {
                w = std::min(q, ph - y0);
                sx = q - w;
            }
            if (x0 < 0) {
                h = std::min(s + x0, pw);
                sy = -x0;
            } else {
                h = std::min(s, pw - x0);
                sy = 0;
            }
            break;
        case 2:
            if (y0 < 0) {
                w = std::min(q + y0, ph);
                sx = -y0;
            } else {
                w = std::min(q, ph - y0);
                sx = 0;
            }
            if (x0 < 0) {
                h = std::min(s + x0, pw);
                sy = s + x0 - h;
            } else {
                h = std::min(s, pw - x0);
                sy = s - h;
            }
            break;
        case 3: {
            // l and b are where the rectangle ends; it is aligned to that end, and sx and sy grow
            // when the page is too small to reach back to 0.
            const int32_t l = x0 < 0 ? q + x0 : q;
            sx = x0 < 0 ? std::max(0, l - pw) : std::max(0, q - (pw - x0));
            w = l - sx;
            const int32_t b = y0 < 0 ? s + y0 : s;
            sy = y0 < 0 ? std::max(0, b - ph) : std::max(0, s - (ph - y0));
            h = b - sy;
            break;
        }
        default:
            sx = std::max(0, -x0);
            w = std::min(pw, q - sx);
            sy = std::max(0, -y0);
            h = std::min(ph, s - sy);
            break;
    }
    // A gap larger than the area makes a size negative, as q 100 with x0 -120 does; it becomes 0,
    // giving an empty rectangle.
    return QRect(sx, sy, std::max(0, w), std::max(0, h));
}

}  // namespace halvora
