/*
 * Each drawing call becomes one little-endian record at the end of records_, and count_ rises with
 * it. Record() writes those made of 32-bit words, while fonts, pictures and text build a byte body
 * first and append it with the same type and size in front. Beside the records, the writer keeps
 * the table of handles in use, the width of the selected pen and two boxes: one of what was drawn,
 * one of the current path. Finish() reads that state to put together the header, the records and
 * the end record, and changes none of it.
 */
#include "platform/metafile/emf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace halvora {

namespace {

// The reference screen: 1920 x 1440 pixels are 508 x 381 mm at 96 pixels per inch.
constexpr int32_t kDeviceWidth = 1920, kDeviceHeight = 1440;

// Lowest byte first whatever the machine's own order: 0x464D4520 goes out as 20 45 4D 46.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Keeps the low 16 bits of v; higher ones are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutI(std::vector<uint8_t>& out, int32_t v) { Put32(out, static_cast<uint32_t>(v)); }
// Fixed-length UTF-16 field, cut to leave room for the terminating zero.
void PutName(std::vector<uint8_t>& out, std::u16string_view name, size_t units) {
    // Writes exactly `units` characters however long the name is, because the fields behind it sit
    // at fixed offsets. With 32 units, at most 31 come from the name and the last is zero.
    for (size_t i = 0; i < units; ++i) Put16(out, i + 1 < units && i < name.size() ? name[i] : 0);
}
// Overwrites four bytes that are already there, so at + 4 must not pass the end of out.
void Patch32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Pixels to hundredths of a millimetre, 2540 to the inch: 1920 pixels at 96 dpi give 50800, which
// is 508 mm. dpi must be positive.
int32_t Frame(int32_t pixels, int32_t dpi) {
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(pixels) * 2540.0 / dpi));
}

}  // namespace

// The size counts the 8 bytes of type and size as well as the words. Code that appends a record
// without this method must write both fields and raise count_ itself, or the header's record count
// no longer matches.
void EmfWriter::Record(uint32_t type, const std::vector<uint32_t>& words) {
    Put32(records_, type);
    Put32(records_, static_cast<uint32_t>(8 + 4 * words.size()));
    for (const uint32_t w : words) Put32(records_, w);
    ++count_;
}

// Handles are slot numbers plus one, since index 0 of a metafile's handle table is reserved. With
// 1, 2 and 3 in use and 2 deleted, the next object gets 2. used_ never shrinks, so its size stays
// the largest number of objects alive at once, from which handles() is taken.
uint32_t EmfWriter::NewHandle() {
    const auto free = std::find(used_.begin(), used_.end(), false);
    if (free != used_.end()) {
        *free = true;
        return static_cast<uint32_t>(free - used_.begin()) + 1;
    }
    used_.push_back(true);
    return static_cast<uint32_t>(used_.size());
}

uint32_t EmfWriter::ExtCreatePen(uint32_t style, int32_t width, uint32_t colour, std::span<const uint32_t> dashes) {
    const uint32_t h = NewHandle();
    // The four zeros after the handle are offsets and sizes of a pattern bitmap, which these pens
    // lack. Behind the width come a solid brush style, the colour, no hatch and the number of dash
    // lengths that follow.
    std::vector<uint32_t> words = {h, 0, 0, 0, 0, style, static_cast<uint32_t>(width), 0, colour, 0,
                                   static_cast<uint32_t>(dashes.size())};
    words.insert(words.end(), dashes.begin(), dashes.end());
    Record(EMR_EXTCREATEPEN, words);
    // Remembered by handle so that SelectObject knows how far strokes of this pen reach beyond
    // their points.
    penWidths_[h] = width;
    return h;
}

uint32_t EmfWriter::CreateSolidBrush(uint32_t colour) {
    const uint32_t h = NewHandle();
    // Brush style 0 is solid; the last zero is the hatch, unused by that style.
    Record(EMR_CREATEBRUSHINDIRECT, {h, 0, colour, 0});
    return h;
}

uint32_t EmfWriter::CreateFont(const EmfFont& f) {
    const uint32_t h = NewHandle();
    // The long form (LOGFONTW followed by the panose part), as the system itself writes it.
    std::vector<uint8_t> body;
    Put32(body, h);
    PutI(body, f.height);
    PutI(body, f.width);
    PutI(body, f.escapement);
    PutI(body, f.orientation);
    PutI(body, f.weight);
    for (const uint8_t b : {f.italic, f.underline, f.strikeout, f.charset, f.outprecision, f.clipprecision, f.quality,
                            f.pitchandfamily})
        body.push_back(b);
    PutName(body, f.face, 32);
    PutName(body, f.face, 64);  // full name
    PutName(body, u"", 32);     // style
    for (int i = 0; i < 4; ++i) Put32(body, 0);  // version, style size, match, reserved
    Put32(body, 0);                              // vendor
    Put32(body, 0);                              // culture
    body.resize(body.size() + 12, 0);            // panose and padding
    // The body has 324 bytes whatever the face name, so the record is 332 long. It is appended by
    // hand because it holds single bytes and 16-bit units, where Record() takes words.
    Put32(records_, EMR_EXTCREATEFONTINDIRECTW);
    Put32(records_, static_cast<uint32_t>(8 + body.size()));
    records_.insert(records_.end(), body.begin(), body.end());
    ++count_;
    return h;
}

void EmfWriter::SelectObject(uint32_t handle) {
    Simple(EMR_SELECTOBJECT, handle);
    // Stock numbers have the top bit set and are not in penWidths_. The two stock pens handled
    // here, black (7) and null (8), count as one pixel wide; other stock objects leave the pen
    // width as it is.
    if (handle & kStockObject) {
        if (handle == BLACK_PEN || handle == (kStockObject | 8)) penWidth_ = 1;
    } else if (const auto pen = penWidths_.find(handle); pen != penWidths_.end()) {
        // A brush or font has no entry in the map, so selecting one keeps the width of the pen
        // selected before.
        penWidth_ = pen->second;
    }
}

void EmfWriter::DeleteObject(uint32_t handle) {
    Simple(EMR_DELETEOBJECT, handle);
    // Handles start at 1, hence the - 1. The range check keeps stock handles and 0 from indexing
    // used_.
    if (handle >= 1 && handle <= used_.size()) used_[handle - 1] = false;
    // The number may next go to a brush or font; with the old width left behind, selecting that
    // object would pass for selecting a pen.
    penWidths_.erase(handle);
}

void EmfWriter::Grow(int32_t x, int32_t y) {
    // Half the pen's width on either side of the point: a pen 5 wide at x = 10 covers 8 to 12.
    // Widths of 0 and 1 add nothing.
    const int32_t m = std::max(penWidth_, 1) / 2;
    // The first point replaces the initial zeros; a plain min and max with them would pull the
    // origin into every drawing's bounds.
    if (!drawn_) {
        left_ = x - m, right_ = x + m, top_ = y - m, bottom_ = y + m;
        drawn_ = true;
        return;
    }
    left_ = std::min(left_, x - m), right_ = std::max(right_, x + m);
    top_ = std::min(top_, y - m), bottom_ = std::max(bottom_, y + m);
}

void EmfWriter::GrowPath(int32_t x, int32_t y) {
    // The drawn bounds grow as points are added, not when the path is painted, and use the pen
    // selected at that time. The path's own box below takes the bare points, without the pen's
    // width, and is kept for clip paths too.
    if (!clipPath_) Grow(x, y);
    if (!pathAny_) {
        pl_ = pr_ = x, pt_ = pb_ = y;
        pathAny_ = true;
        return;
    }
    pl_ = std::min(pl_, x), pr_ = std::max(pr_, x), pt_ = std::min(pt_, y), pb_ = std::max(pb_, y);
}

void EmfWriter::BeginPath() {
    Record(EMR_BEGINPATH, {});
    // The path's box starts afresh, or PathPaint would write the points of the path before into
    // this one's record.
    pathAny_ = false;
}

void EmfWriter::BeginClipPath() {
    BeginPath();
    // Stays set until SelectClipPath, so the two calls must come in pairs: points added in between
    // are left out of the drawn bounds.
    clipPath_ = true;
}

void EmfWriter::SelectClipPath(uint32_t mode) {
    Simple(EMR_SELECTCLIPPATH, mode);
    clipPath_ = false;
}

namespace {

// The colours of an opaque picture (0xRRGGBB), sorted, when there are at most 256 of them.
std::optional<std::vector<uint32_t>> FewColours(std::span<const uint32_t> argb) {
    std::vector<uint32_t> colours;
    for (const uint32_t v : argb) {
        const uint32_t c = v & 0xFFFFFF;
        // Neighbouring pixels mostly share a colour: the last one found is tried first.
        if (!colours.empty() && colours.back() == c) continue;
        if (std::find(colours.begin(), colours.end(), c) != colours.end()) continue;
        // Reached only with a colour not yet in the list, so a full list here means a 257th
        // colour, one more than an 8-bit index can name.
        if (colours.size() == 256) return std::nullopt;
        colours.push_back(c);
    }
    // OpaqueBits looks colours up by binary search, which needs this order.
    std::sort(colours.begin(), colours.end());
    return colours;
}

// The bits of an opaque picture, rows from the bottom, each padded to whole words: indices into
// the colour table of `bits` bits each where there is a table, else 24-bit blue, green, red.
std::vector<uint8_t> OpaqueBits(std::span<const uint32_t> argb, uint32_t w, uint32_t h, uint32_t bits,
                                const std::vector<uint32_t>& table) {
    // Bits rounded up to 32 and turned into bytes: 3 pixels of 24 bits are 72 bits, so 12 bytes; 5
    // pixels of 1 bit take 4 bytes.
    const size_t row = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    std::vector<uint8_t> out(row * h);
    for (uint32_t y = 0; y < h; ++y) {
        // The source has its top row first and the output its bottom row, so row 0 lands in the
        // last line.
        uint8_t* line = out.data() + static_cast<size_t>(h - 1 - y) * row;
        const uint32_t* pixels = argb.data() + static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = pixels[x] & 0xFFFFFF;
            if (table.empty()) {
                line[3 * x] = static_cast<uint8_t>(c);
                line[3 * x + 1] = static_cast<uint8_t>(c >> 8);
                line[3 * x + 2] = static_cast<uint8_t>(c >> 16);
                continue;
            }
            // The table holds every colour of the picture, so the lower bound is the colour itself
            // and never the end.
            const auto index = static_cast<uint32_t>(std::lower_bound(table.begin(), table.end(), c) - table.begin());
            const size_t bit = static_cast<size_t>(x) * bits;
            // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 is shifted by 4 and
            // pixel 1 by 0 within the same byte. The bytes start as zero, so or-ing is enough.
            line[bit / 8] |= static_cast<uint8_t>(index << (8 - bits - bit % 8));
        }
    }
    return out;
}

}  // namespace

void EmfWriter::Picture(EmfPoint p, int32_t cx, int32_t cy, int32_t width, int32_t height,
                        std::span<const uint32_t> argb) {
    // Empty sizes, or a pixel count that does not match them, write no record and leave the bounds
    // alone.
    if (cx <= 0 || cy <= 0 || width <= 0 || height <= 0) return;
    if (argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
    const bool opaque = std::all_of(argb.begin(), argb.end(), [](uint32_t v) { return v >> 24 == 0xFF; });
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    // An opaque picture keeps its pixels in as few bits as its colours need: a table of up to
    // 256 colours, or 24 bits; one with clear pixels has 32 bits with alpha, as blending needs.
    std::vector<uint32_t> table;
    uint32_t depth = 32;
    if (opaque) {
        const std::optional<std::vector<uint32_t>> few = FewColours(argb);
        if (few) table = *few;
        // Two colours take 1 bit, three to sixteen take 4, up to 256 take 8. With 24 bits the
        // table stays empty, which is how OpaqueBits tells the two forms apart.
        depth = !few ? 24 : table.size() <= 2 ? 1 : table.size() <= 16 ? 4 : 8;
    }
    const std::vector<uint8_t> pixels = opaque ? OpaqueBits(argb, w, h, depth, table) : std::vector<uint8_t>{};
    // BITMAPINFOHEADER of BI_RGB pixels, rows from the bottom, then the colour table.
    constexpr uint32_t kHeaderSize = 40;
    const auto info = static_cast<uint32_t>(kHeaderSize + 4 * table.size());
    // Where the bitmap header starts, counted from the record's start: the 8 bytes of type and
    // size plus the fixed fields of that record type. Adding or dropping a field below must change
    // this number too.
    const uint32_t fixed = opaque ? 80 : 108;
    const size_t bits = opaque ? pixels.size() : argb.size() * 4;
    std::vector<uint8_t> body;
    body.reserve(fixed - 8 + info + bits);
    // Bounds include their last pixel: 5 pixels from x = 10 end at 14.
    for (const int32_t v : {p.x, p.y, p.x + cx - 1, p.y + cy - 1}) PutI(body, v);  // bounds
    if (opaque) {
        for (const int32_t v : {p.x, p.y, 0, 0, width, height}) PutI(body, v);  // destination, source
        for (const uint32_t v : {fixed, info, fixed + info, static_cast<uint32_t>(bits)}) Put32(body, v);
        Put32(body, 0);           // DIB_RGB_COLORS
        Put32(body, 0x00CC0020);  // SRCCOPY
        for (const int32_t v : {cx, cy}) PutI(body, v);
    } else {
        for (const int32_t v : {p.x, p.y, cx, cy}) PutI(body, v);
        Put32(body, 0x01FF0000);  // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA
        for (const int32_t v : {0, 0}) PutI(body, v);
        for (const float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {  // the source's transform: none
            uint32_t u = 0;
            std::memcpy(&u, &f, sizeof u);
            Put32(body, u);
        }
        Put32(body, 0);  // background colour
        Put32(body, 0);  // DIB_RGB_COLORS
        for (const uint32_t v : {fixed, info, fixed + info, static_cast<uint32_t>(bits)}) Put32(body, v);
        for (const int32_t v : {width, height}) PutI(body, v);
    }
    Put32(body, kHeaderSize);
    PutI(body, width);
    PutI(body, height);
    Put16(body, 1);  // planes
    Put16(body, depth);
    Put32(body, 0);  // BI_RGB
    Put32(body, static_cast<uint32_t>(bits));
    for (int i = 0; i < 2; ++i) Put32(body, 0);  // resolution
    for (int i = 0; i < 2; ++i) Put32(body, static_cast<uint32_t>(table.size()));  // colours used, important
    for (const uint32_t c : table) Put32(body, c);  // blue, green, red, 0
    if (opaque) {
        body.insert(body.end(), pixels.begin(), pixels.end());
    } else {
        // Rows from the bottom, as the positive height in the header means. The test comes before
        // the decrement, so the unsigned row runs from h - 1 to 0 and stops. Whole 32-bit pixels
        // need no padding.
        for (uint32_t row = h; row-- > 0;)
            for (uint32_t x = 0; x < w; ++x) Put32(body, argb[static_cast<size_t>(row) * w + x]);
    }
    Put32(records_, opaque ? EMR_STRETCHDIBITS : EMR_ALPHABLEND);
    Put32(records_, static_cast<uint32_t>(8 + body.size()));
    records_.insert(records_.end(), body.begin(), body.end());
    ++count_;
    Grow(p.x, p.y);
    Grow(p.x + cx - 1, p.y + cy - 1);
}

void EmfWriter::PathPaint(uint32_t type) {
    if (pathAny_) {
        Record(type, {static_cast<uint32_t>(pl_), static_cast<uint32_t>(pt_), static_cast<uint32_t>(pr_),
                      static_cast<uint32_t>(pb_)});
    } else {
        // A path without points gets an empty box: edges are inclusive, so a right edge of -1 lies
        // before the left edge of 0.
        Record(type, {0, 0, static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)});
    }
}

void EmfWriter::MoveTo(EmfPoint p) {
    Record(EMR_MOVETOEX, {static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y)});
    // A move draws nothing: its point counts once a segment starts there, with that pen.
    moved_ = p;
    // A second move before any segment replaces this point, which then never enters the bounds.
    movePending_ = true;
}

void EmfWriter::GrowFromMove() {
    if (!movePending_) return;
    // Cleared so that the start counts once; later segments begin at an end point that has already
    // been counted.
    movePending_ = false;
    GrowPath(moved_.x, moved_.y);
}

void EmfWriter::LineTo(EmfPoint p) {
    Record(EMR_LINETO, {static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y)});
    GrowFromMove();
    GrowPath(p.x, p.y);
}

void EmfWriter::PolyBezierTo(EmfPoint c1, EmfPoint c2, EmfPoint end) {
    const int32_t l = std::min({c1.x, c2.x, end.x}), r = std::max({c1.x, c2.x, end.x});
    const int32_t t = std::min({c1.y, c2.y, end.y}), b = std::max({c1.y, c2.y, end.y});
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    Record(EMR_POLYBEZIERTO, {u(l), u(t), u(r), u(b), 3, u(c1.x), u(c1.y), u(c2.x), u(c2.y), u(end.x), u(end.y)});
    GrowFromMove();
    // A Bézier curve stays inside the hull of its start and these three points, so growing by the
    // control points covers it without finding its extremes. The box may come out larger than the
    // curve.
    for (const EmfPoint& p : {c1, c2, end}) GrowPath(p.x, p.y);
}

void EmfWriter::TextOut(EmfPoint p, std::u16string_view text, const std::vector<int32_t>& advance, int32_t height) {
    int64_t width = 0;
    // Summed in 64 bits and clamped afterwards, so long text cannot overflow. Characters without
    // an advance count as 0: three characters with advances 7 and 6 from x = 100 end at 113.
    for (size_t i = 0; i < text.size(); ++i) width += i < advance.size() ? advance[i] : 0;
    const auto right = static_cast<int32_t>(std::clamp<int64_t>(p.x + width, INT32_MIN, INT32_MAX));
    const int32_t bottom = p.y + std::abs(height);
    const size_t n = text.size();
    // UTF-16 bytes rounded up to four, to keep the advances aligned: 3 characters are 6 bytes and
    // take 8.
    const size_t textBytes = (2 * n + 3) / 4 * 4;
    // From the record's start: 8 bytes of type and size plus the 68 of fixed fields written before
    // the string.
    constexpr uint32_t kStringOffset = 76;
    std::vector<uint8_t> body;
    for (const int32_t v : {p.x, p.y, right, bottom}) PutI(body, v);  // bounds
    Put32(body, 1);                                                   // GM_COMPATIBLE
    Put32(body, 0);                                                   // x and y scale: unused
    Put32(body, 0);
    PutI(body, p.x);
    PutI(body, p.y);
    Put32(body, static_cast<uint32_t>(n));
    Put32(body, kStringOffset);
    Put32(body, 0);                                                   // options
    for (const int32_t v : {0, 0, -1, -1}) PutI(body, v);             // no clipping rectangle
    Put32(body, static_cast<uint32_t>(kStringOffset + textBytes));    // advances
    for (const char16_t c : text) Put16(body, c);
    body.resize(body.size() + (textBytes - 2 * n), 0);
    for (size_t i = 0; i < n; ++i) PutI(body, i < advance.size() ? advance[i] : 0);
    Put32(records_, EMR_EXTTEXTOUTW);
    Put32(records_, static_cast<uint32_t>(8 + body.size()));
    records_.insert(records_.end(), body.begin(), body.end());
    ++count_;
    // Empty text still writes its record but draws nothing, so the bounds stay.
    if (n > 0) {
        Grow(p.x, p.y);
        Grow(right, bottom);
    }
}

std::vector<uint8_t> EmfWriter::Finish() const {
    constexpr uint32_t kHeaderSize = 108, kEofSize = 20;
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + records_.size() + kEofSize);
    Put32(out, EMR_HEADER);
    Put32(out, kHeaderSize);
    const std::array<int32_t, 4> b = drawn_ ? bounds() : std::array<int32_t, 4>{0, 0, -1, -1};
    for (const int32_t v : b) PutI(out, v);
    // The bounds name the first and last pixel drawn; the frame measures the area those pixels
    // cover, so a drawing one pixel high (a lone hairline) still has a height readers accept.
    if (drawn_) {
        PutI(out, Frame(b[0], dpi_));
        PutI(out, Frame(b[1], dpi_));
        // Frame edges are inclusive as well: the far side of the last pixel, less one unit. A
        // single row at y = 0 and 96 dpi runs from 0 to 25, where converting the bare bounds would
        // give 0 to 0.
        PutI(out, Frame(b[2] + 1, dpi_) - 1);
        PutI(out, Frame(b[3] + 1, dpi_) - 1);
    } else {
        for (const int32_t v : b) PutI(out, v);
    }
    Put32(out, 0x464D4520);  // " EMF"
    Put32(out, 0x10000);
    const size_t bytesAt = out.size();
    Put32(out, 0);  // size, patched below
    // The header and the end record are not in count_.
    Put32(out, count_ + 2);
    Put16(out, handles());
    Put16(out, 0);
    Put32(out, 0);  // no description
    Put32(out, 0);
    Put32(out, 0);  // no palette
    PutI(out, kDeviceWidth);
    PutI(out, kDeviceHeight);
    // The device's size in whole millimetres, 508 x 381 at 96 dpi; the header's last two fields
    // give it again in micrometres.
    PutI(out, Frame(kDeviceWidth, dpi_) / 100);
    PutI(out, Frame(kDeviceHeight, dpi_) / 100);
    Put32(out, 0);  // no pixel format
    Put32(out, 0);
    Put32(out, 0);  // not OpenGL
    PutI(out, Frame(kDeviceWidth, dpi_) * 10);
    PutI(out, Frame(kDeviceHeight, dpi_) * 10);
    out.insert(out.end(), records_.begin(), records_.end());
    // No palette entries; the record's size stands again in its last word, so that it can be found
    // from the end of the file.
    Put32(out, EMR_EOF);
    Put32(out, kEofSize);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, kEofSize);
    Patch32(out, bytesAt, static_cast<uint32_t>(out.size()));
    return out;
}

}  // namespace halvora
