/*
 * Turns a project into bytes and back. ScaFileBytes writes the object count, a fixed record and
 * two picture blocks for each object, then the five page pictures and the three numbers;
 * ParseScaFile reads them in the same order, so the two must change together. PutBlock and
 * ReadBlock are the matching pair for one picture. SaveTheFile and OpenScaFile add the disk access
 * and the messages, and touch the page's state only after the work has succeeded.
 */
#include "tools/scanned/sca_file.h"

#include "foundation/atomic_file.h"
#include "tools/scanned/scanned_texts.h"
#include "foundation/utf.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

namespace halvora {

namespace {

constexpr size_t kDibRecordSize = 1084;  // the in-memory picture record: no meaning in the file
constexpr size_t kHeaderSize = 40;

// The detour through unsigned makes the shifts well defined for negative values as well; 320 is
// written as the bytes 64, 1, 0, 0.
void PutInt(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
void PutU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

int32_t ColourCount(int32_t bits) { return bits <= 8 ? (1 << bits) : 0; }

// A block is the header-and-table size, the colour count, the 40-byte header, the colour table and
// the rows in stored order. An 8-bit picture has 256 colours and so a size of 40 + 4 * 256 = 1064.
// The picture must not be empty, since its header and pixels are read without a test.
void PutBlock(std::string& out, const dib& d) {
    const int32_t bits = DibBitCount(d);
    const int32_t c = ColourCount(bits);
    PutInt(out, static_cast<int32_t>(kHeaderSize) + 4 * c);
    PutInt(out, c);
    const BITMAPINFOHEADER& h = d.pmi->bmiHeader;
    PutInt(out, static_cast<int32_t>(kHeaderSize));
    PutInt(out, h.biWidth);
    PutInt(out, h.biHeight);
    PutU16(out, 1);
    PutU16(out, h.biBitCount);
    PutInt(out, 0);
    PutInt(out, static_cast<int32_t>(h.biSizeImage));
    PutInt(out, h.biXPelsPerMeter);
    PutInt(out, h.biYPelsPerMeter);
    PutInt(out, static_cast<int32_t>(h.biClrUsed));
    PutInt(out, static_cast<int32_t>(h.biClrImportant));
    for (int32_t i = 0; i < c; ++i) {
        const RGBQUAD& q = d.pmi->bmiColors[static_cast<size_t>(i)];
        out.push_back(static_cast<char>(q.rgbBlue));
        out.push_back(static_cast<char>(q.rgbGreen));
        out.push_back(static_cast<char>(q.rgbRed));
        out.push_back(0);
    }
    out.append(reinterpret_cast<const char*>(d.poi), static_cast<size_t>(d.bytew) * static_cast<size_t>(h.biHeight));
}

// Walks over the bytes without copying them. pos_ never passes the end, so left() cannot wrap
// round; a read that does not fit fails and leaves the position where it was. Pointers from Bytes
// point into the caller's buffer and last only as long as it does.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : b_(b) {}
    size_t left() const { return b_.size() - pos_; }
    bool Int(int32_t& v) {
        if (left() < 4) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= uint32_t{b_[pos_ + static_cast<size_t>(i)]} << (8 * i);
        pos_ += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool Bytes(size_t n, const uint8_t*& p) {
        if (left() < n) return false;
        p = b_.data() + pos_;
        pos_ += n;
        return true;
    }

private:
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
};

// Each byte is widened to unsigned before its shift, so a top byte of 128 or more does not shift
// into the sign bit of an int.
int32_t IntAt(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

// One picture block of 1, 4, 8 or 24 bits whose header agrees with its counts and whose rows are
// all there.
bool ReadBlock(Reader& r, dib& d) {
    int32_t s = 0, c = 0;
    if (!r.Int(s) || !r.Int(c)) return false;
    const uint8_t* h = nullptr;
    // The lower bound makes the fixed header offsets below readable, and it keeps a negative size
    // from turning into a huge size_t.
    if (s < static_cast<int32_t>(kHeaderSize) || !r.Bytes(static_cast<size_t>(s), h)) return false;
    const int32_t width = IntAt(h + 4), height = IntAt(h + 8);
    const int32_t bits = h[14] | (h[15] << 8);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    // With the size exactly 40 + 4 * c, the palette loop further down stays inside the bytes
    // already taken.
    if (c != ColourCount(bits) || s != static_cast<int32_t>(kHeaderSize) + 4 * c) return false;
    if (width < 1 || height < 1) return false;
    // The sizes are checked in 64 bits against the limits and against the bytes left before
    // anything is allocated, so a short file that claims a huge picture is refused without the
    // memory being asked for.
    const int32_t stride = DibStride(width, bits);
    if (stride == 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxDibPixels) return false;
    const uint64_t rows = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (rows > kMaxDibBytes || rows > r.left()) return false;
    const uint8_t* p = nullptr;
    if (!r.Bytes(static_cast<size_t>(rows), p)) return false;
    if (!d.Allocate(width, height, bits)) return false;
    // These fields are put back as they were in the file; the width, height and depth come from
    // Allocate.
    BITMAPINFOHEADER& hd = d.pmi->bmiHeader;
    hd.biSizeImage = static_cast<uint32_t>(IntAt(h + 20));
    hd.biXPelsPerMeter = IntAt(h + 24);
    hd.biYPelsPerMeter = IntAt(h + 28);
    hd.biClrUsed = static_cast<uint32_t>(IntAt(h + 32));
    hd.biClrImportant = static_cast<uint32_t>(IntAt(h + 36));
    for (int32_t i = 0; i < c; ++i) {
        // The table holds blue, green, red and a zero byte, while SetPaletteEntry is given the red
        // byte first.
        const uint8_t* q = h + kHeaderSize + 4 * static_cast<size_t>(i);
        d.SetPaletteEntry(i, q[2], q[1], q[0]);
    }
    std::memcpy(d.poi, p, static_cast<size_t>(rows));
    return true;
}

// The smallest a picture block can be: its two counts, a header and one row of 4 bytes.
constexpr size_t kSmallestBlock = 8 + kHeaderSize + 4;

bool SamePage(const dib& a, const dib& b) {
    return DibBitCount(a) == 24 && DibBitCount(b) == 24 && DibWidth(a) == DibWidth(b) &&
           DibHeight(a) == DibHeight(b);
}

}  // namespace

// Every object must hold both pictures and the five page pictures must exist, as PutBlock reads
// them unchecked.
std::string ScaFileBytes(const ScannedPage& page) {
    std::string out;
    PutInt(out, static_cast<int32_t>(page.charobjs.size()));
    for (const TCharObj& o : page.charobjs) {
        PutInt(out, o.x);
        PutInt(out, o.y);
        // This filler keeps the flags at fixed offsets: 8 bytes of position and 2 * 1084 of filler
        // put the first flag at 2176. The three flags and a padding byte complete the 2180 bytes
        // that the parser takes at once.
        out.append(2 * kDibRecordSize, '\0');
        out.push_back(o.deleted ? 1 : 0);
        out.push_back(o.inbackground ? 1 : 0);
        out.push_back(o.selected ? 1 : 0);
        out.push_back(0);
        PutBlock(out, *o.dichar);
        PutBlock(out, *o.dicharmask);
    }
    for (const dib* d : {&page.ditext, &page.ditmask, &page.dibk, &page.dimask, &page.dicol}) PutBlock(out, *d);
    PutInt(out, page.SchwellEd);
    PutInt(out, page.SchwellWert2Ed);
    PutInt(out, page.ZoomEd);
    return out;
}

bool ParseScaFile(std::span<const uint8_t> bytes, ScaContents& out) {
    try {
        Reader r(bytes);
        int32_t n = 0;
        if (!r.Int(n) || n < 0) return false;
        // Every object needs its record and two blocks.
        if (static_cast<uint64_t>(n) * (kScaObjectRecordSize + 2 * kSmallestBlock) > r.left()) return false;
        ScaContents c;
        c.objects.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* rec = nullptr;
            if (!r.Bytes(kScaObjectRecordSize, rec)) return false;
            auto pixels = std::make_shared<dib>();
            auto mask = std::make_shared<dib>();
            if (!ReadBlock(r, *pixels) || !ReadBlock(r, *mask)) return false;
            // The mask is drawn over the pixels' rectangle: it must be a 24-bit picture of that size.
            if (DibBitCount(*mask) != 24 || DibWidth(*mask) != DibWidth(*pixels) ||
                DibHeight(*mask) != DibHeight(*pixels))
                return false;
            TCharObj o{IntAt(rec), IntAt(rec + 4), std::move(pixels), std::move(mask)};
            o.deleted = rec[2176] != 0;
            o.inbackground = rec[2177] != 0;
            o.selected = rec[2178] != 0;
            c.objects.push_back(std::move(o));
        }
        for (dib* d : {&c.ditext, &c.ditmask, &c.dibk, &c.dimask, &c.dicol}) {
            if (!ReadBlock(r, *d)) return false;
        }
        // The five page pictures are walked pixel for pixel together.
        if (!SamePage(c.dicol, c.ditext) || !SamePage(c.dicol, c.ditmask) || !SamePage(c.dicol, c.dibk) ||
            !SamePage(c.dicol, c.dimask))
            return false;
        if (!r.Int(c.SchwellEd) || !r.Int(c.SchwellWert2Ed) || !r.Int(c.ZoomEd)) return false;
        // Out-of-range numbers are pulled to the nearest limit instead of failing the file: a
        // stored zoom of 0 becomes 10, so later divisions by the zoom have a usable value.
        c.SchwellEd = std::clamp(c.SchwellEd, 1, 99);
        c.SchwellWert2Ed = std::clamp(c.SchwellWert2Ed, 1, 99);
        c.ZoomEd = std::clamp(c.ZoomEd, 10, 300);
        // `out` is assigned only here, after the last check, so a false result leaves it as it
        // was.
        out = std::move(c);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SaveTheFile(ScannedPage& page) {
    // An empty name stops the test before any bytes are built or written, and it is reported like
    // a failed write.
    if (page.afilename.empty() || !WriteFileAtomically(page.afilename, ScaFileBytes(page))) {
        page.messages().show(MessageKind::Error, ScannedText(5) + FromUtf8(page.afilename));
        return false;
    }
    page.SetUnChanged();
    return true;
}

bool OpenScaFile(ScannedPage& page, const std::string& file) {
    std::vector<uint8_t> bytes;
    bool read = false;
    try {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            read = !in.bad();
        }
    } catch (const std::exception&) {
        read = false;
    }
    ScaContents c;
    // Parsing goes into a local first; the page is not touched until the whole file has been
    // accepted.
    if (!read || !ParseScaFile(bytes, c)) {
        page.messages().show(MessageKind::Error, ScannedText(123) + FromUtf8(file) + u"!");
        return false;
    }
    page.charobjs = std::move(c.objects);
    page.ditext = std::move(c.ditext);
    page.ditmask = std::move(c.ditmask);
    page.dibk = std::move(c.dibk);
    page.dimask = std::move(c.dimask);
    page.dicol = std::move(c.dicol);
    page.SchwellEd = c.SchwellEd;
    page.SchwellWert2Ed = c.SchwellWert2Ed;
    page.ZoomEd = c.ZoomEd;
    // The undo levels hold objects of the project just replaced and must not be brought back into
    // this one.
    page.undos.clear();
    page.afilename = file;
    page.SetUnChanged();
    return true;
}

}  // namespace halvora
