/*
 * Turns WatermarkSettings into one flat run of bytes and back. The fields carry no tags, so
 * PwsFileBytes and ReadBody must name the same fields in the same order and widths; a change to
 * one needs the same change in the other. Writer gathers the bytes in memory and Reader hands them
 * out again. ParsePwsFile lets ReadBody fill a copy of the current settings, which is given out
 * only when the whole read and the folder check succeed. LoadPwsFile and SavePwsFile put disk
 * access around these two.
 */
#include "tools/watermark/pws_file.h"

#include "foundation/ansi_code_page.h"
#include "foundation/atomic_file.h"
#include "foundation/io_error.h"
#include "foundation/length_prefixed_string.h"
#include "foundation/utf.h"
#include "tools/watermark/watermark_font.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace halvora {

namespace {

// Size of a BITMAPINFOHEADER. It is written as the header's first field, and ReadPicture takes
// this many bytes at once and picks its values by offset.
constexpr int32_t kHeaderSize = 40;

// Memo lines are "\n"-separated in the window and CR LF-separated in the file.
std::string MemoToFile(std::u16string_view text) {
    std::u16string out;
    for (const char16_t c : text) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return UnicodeToAnsi(out);
}

// Drops a CR only when an LF follows directly, so "a\r\nb" becomes "a\nb" while a lone CR, even as
// the last character, stays in the text.
std::u16string MemoFromFile(std::string_view bytes) {
    std::u16string out;
    const std::u16string text = AnsiToUnicode(bytes);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        out += text[i];
    }
    return out;
}

// The settings hold paths as UTF-8 and the file holds them in the ANSI code page, so both
// directions pass through UTF-16.
std::string PathToFile(const std::string& utf8) { return UnicodeToAnsi(FromUtf8(utf8)); }
std::string PathFromFile(std::string_view bytes) { return ToUtf8(AnsiToUnicode(bytes)); }

class Writer {
public:
    void Byte(bool v) { out_.put(v ? 1 : 0); }
    // With the bool overload beside it, a plain int argument would be ambiguous, so callers cast
    // to uint8_t first, as WriteFont does with its style bits.
    void Byte(uint8_t v) { out_.put(static_cast<char>(v)); }
    void Int(int32_t v) { WriteInt32LE(out_, v); }
    void Colour(uint32_t v) { Int(static_cast<int32_t>(v)); }
    void Double(double v) {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        // Shifting puts the lowest byte first whatever the machine's byte order: 1.0 has the bits
        // 3FF0000000000000 (hex) and goes out as six zero bytes, then F0, then 3F.
        for (int i = 0; i < 8; ++i) out_.put(static_cast<char>(bits >> (8 * i)));
    }
    void Ansi(std::string_view s) { BlockWriteAnsiString(out_, s); }
    void Wide(std::u16string_view s) { BlockWriteWideString(out_, s); }
    void Raw(const void* p, size_t n) { out_.write(static_cast<const char*>(p), static_cast<std::streamsize>(n)); }
    // Moves the text out of the stream, so this must be the last call on a Writer.
    std::string Take() { return std::move(out_).str(); }

private:
    std::ostringstream out_{std::ios::binary};
};

// Reads the file's fields; a read past the end throws IoError.
class Reader {
public:
    // The stream owns a copy of the bytes, so the caller's view need not outlive the Reader.
    explicit Reader(std::string_view bytes) : in_(std::string(bytes), std::ios::binary), size_(bytes.size()) {}
    size_t Left() {
        const auto here = in_.tellg();
        // tellg gives -1 once the stream has failed; that counts as nothing left instead of
        // wrapping to a huge size.
        return here < 0 ? 0 : size_ - static_cast<size_t>(here);
    }
    bool AtEnd() { return Left() == 0; }
    std::string Take(size_t n) {
        // Checked before the string is made, so a wrong length cannot ask for more memory than the
        // file has bytes.
        if (n > Left()) throw IoError("the file ends inside a field");
        std::string s(n, '\0');
        in_.read(s.data(), static_cast<std::streamsize>(n));
        return s;
    }
    uint8_t Byte() { return static_cast<uint8_t>(Take(1)[0]); }
    bool Bool() { return Byte() != 0; }
    int32_t Int() { return ReadInt32LE(in_); }
    uint32_t Colour() { return static_cast<uint32_t>(Int()); }
    double Double() {
        const std::string b = Take(8);
        uint64_t v = 0;
        // Starts at the last byte because the file has the lowest first; this undoes
        // Writer::Double.
        for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
        return std::bit_cast<double>(v);
    }
    std::string Ansi() { return BlockReadAnsiString(in_); }
    std::u16string Wide() { return BlockReadWideString(in_); }
    uint16_t U16() {
        const std::string b = Take(2);
        return static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8);
    }

private:
    std::istringstream in_;
    size_t size_;
};

// The three buttons: all pages, only on pages, not added.
void WriteRadios(Writer& w, MarkPages p) {
    // Writes three bytes, so All becomes 1, 0, 0. For the picture they are the stored choice of
    // pages; for the two texts ReadBody skips them and uses the mode numbers written later.
    w.Byte(p == MarkPages::All);
    w.Byte(p == MarkPages::Range);
    w.Byte(p == MarkPages::None);
}

void WriteFont(Writer& w, const WatermarkFont& f) {
    w.Byte(f.charset);
    w.Colour(f.colour);
    // Counts characters, yet the same number limits the bytes stored below, so about half the name
    // is kept. "Arial" gives 5 and the bytes 41 00 72 00 69: "A", "r" and the low byte of "i".
    const auto length = static_cast<uint8_t>(f.face.size() & 0xFF);
    w.Byte(length);
    // The first `length` bytes of the name's UTF-16LE form.
    std::string bytes;
    for (const char16_t c : f.face) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    // The UTF-16 form has two bytes per character, so this cuts and never pads.
    bytes.resize(length, '\0');
    w.Raw(bytes.data(), bytes.size());
    w.Byte(f.pitch);
    w.Int(f.pixelsperinch);
    w.Int(f.size);
    w.Byte(static_cast<uint8_t>((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeout ? 8 : 0)));
}

// The font block; the face name is rebuilt from its stored bytes (group 6 may replace it).
WatermarkFont ReadFont(Reader& r, const FamilyLookup& families) {
    WatermarkFont f;
    f.charset = r.Byte();
    f.colour = r.Colour();
    const uint8_t length = r.Byte();
    const std::string bytes = r.Take(length);
    std::u16string stored;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const auto lo = static_cast<uint8_t>(bytes[i]);
        // An odd length leaves the last character without its high byte, which is taken as 0: the
        // five bytes of "Arial" give "Ari".
        const uint8_t hi = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : 0;
        stored += static_cast<char16_t>(lo | hi << 8);
    }
    const bool half = length % 2 == 1;
    std::u16string face = families ? families(stored, half, length) : std::u16string();
    // Without a lookup or a match the shortened name stays, until the whole name at the file's end
    // replaces it.
    f.face = face.empty() ? stored : std::move(face);
    f.pitch = r.Byte();
    f.pixelsperinch = r.Int();
    f.size = r.Int();
    const uint8_t style = r.Byte();
    f.bold = style & 1;
    f.italic = style & 2;
    f.underline = style & 4;
    f.strikeout = style & 8;
    return f;
}

// Row r of the picture's rows as a percentage of the last row's index (a single row counts as
// done), then 0 once all rows are through.
void ReportRow(const RowProgress& progress, int32_t row, int32_t rows) {
    // With 5 rows, row 1 gives 25 and row 4 gives 100. The 64-bit product keeps row * 100 from
    // overflowing in very tall pictures.
    if (progress) progress(rows > 1 ? static_cast<int32_t>(static_cast<int64_t>(row) * 100 / (rows - 1)) : 100);
}

void WritePicture(Writer& w, const dib& d, const RowProgress& progress) {
    // The picture must already be allocated with 24 bits per pixel: its header is read directly
    // and the bit count written below is fixed.
    const BITMAPINFOHEADER& h = d.pmi->bmiHeader;
    w.Int(kHeaderSize);
    w.Int(h.biWidth);
    w.Int(h.biHeight);
    // Two 16-bit little-endian fields: 1 plane and 24 bits per pixel.
    const uint8_t planes_bits[4] = {1, 0, 24, 0};
    w.Raw(planes_bits, 4);
    w.Int(0);  // no compression
    w.Int(static_cast<int32_t>(static_cast<int64_t>(d.bytew) * h.biHeight));
    w.Int(h.biXPelsPerMeter);
    w.Int(h.biYPelsPerMeter);
    w.Int(0);
    w.Int(0);
    const auto stride = static_cast<size_t>(d.bytew);
    for (int32_t row = 0; row < h.biHeight; ++row) {
        // Rows go out in memory order with their padding, so ReadPicture must arrive at the same
        // stride from the width alone.
        w.Raw(d.poi + stride * static_cast<size_t>(row), stride);
        ReportRow(progress, row, h.biHeight);
    }
    if (progress) progress(0);
}

// The picture: header and rows, checked against the bytes present before the rows are allocated.
dib ReadPicture(Reader& r, const RowProgress& progress) {
    const std::string header = r.Take(kHeaderSize);
    const auto i32 = [&](size_t at) {
        uint32_t v = 0;
        // Counts 3, 2, 1, 0; testing before the decrement keeps the unsigned index from wrapping.
        for (size_t i = 4; i-- > 0;) v = v << 8 | static_cast<uint8_t>(header[at + i]);
        return static_cast<int32_t>(v);
    };
    const int32_t width = i32(4), height = i32(8);
    const int32_t bits = static_cast<uint8_t>(header[14]) | static_cast<uint8_t>(header[15]) << 8;
    if (bits != 24) throw IoError("the picture is not of 24 bits per pixel");
    // A negative height, which marks a top-down DIB, is refused here too.
    if (width < 1 || height < 1) throw IoError("the picture's size cannot be right");
    // DIB rows are padded to a multiple of four bytes, so a width of 5 takes 16 bytes and not 15;
    // with a height of 4, 64 bytes must be left in the file.
    const int32_t stride = DibStride(width, 24);
    if (stride <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxDibPixels)
        throw IoError("the picture is too large");
    const uint64_t rows = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (rows > r.Left()) throw IoError("the picture's rows run past the end of the file");
    dib d;
    if (!d.Allocate(width, height, 24)) throw IoError("the picture is too large");
    const auto rowbytes = static_cast<size_t>(stride);
    for (int32_t row = 0; row < height; ++row) {
        const std::string bytes = r.Take(rowbytes);
        std::memcpy(d.poi + rowbytes * static_cast<size_t>(row), bytes.data(), rowbytes);
        ReportRow(progress, row, height);
    }
    if (progress) progress(0);
    // Set only now because the header to fill exists after Allocate.
    d.pmi->bmiHeader.biXPelsPerMeter = i32(24);
    d.pmi->bmiHeader.biYPelsPerMeter = i32(28);
    return d;
}

// The enumerators' numbers are part of the file format; renumbering MarkPages would change the
// meaning of saved files.
int32_t ModeValue(MarkPages p) { return static_cast<int32_t>(p); }

// A mode of the file selects its button; another value leaves the selection as it was.
void SetMode(MarkPages& p, int32_t v) {
    // The range is tested before the cast because the file can hold any 32-bit number.
    if (v >= 0 && v <= 2) p = static_cast<MarkPages>(v);
}

void ReadBody(Reader& r, WatermarkSettings& s, const FamilyLookup& families, const RowProgress& progress) {
    const int32_t n = r.Int();
    // Counts at least four bytes for each name, so with 100 bytes left at most 25 files are
    // accepted. This also bounds the loop below.
    if (n < 0 || static_cast<uint64_t>(n) * 4 > r.Left()) throw IoError("the number of files cannot be right");
    s.files.clear();
    for (int32_t i = 0; i < n; ++i) s.files.push_back(PathFromFile(r.Ansi()));
    TextMark& t = s.text1;
    t.posx = r.Double();
    t.posy = r.Double();
    t.text = MemoFromFile(r.Ansi());
    r.Take(3);  // text 1's buttons: the mode of group 4 sets them
    t.firstpage = r.Double();
    t.colour = r.Colour();
    t.angle = r.Double();
    t.inback = r.Bool();
    PictureMark& p = s.pic;
    p.posx = r.Double();
    p.posy = r.Double();
    // Width and height wait in locals because the aspect rule needs the picture, which comes later
    // in the file.
    const double width = r.Double();
    const double height = r.Double();
    p.keepaspect = r.Bool();
    p.inback = r.Bool();
    // The buttons are set one by one: the last one set wins.
    const bool all = r.Bool(), range = r.Bool(), none = r.Bool();
    // When none of the three bytes is set, the current choice stays; when the first and third are
    // both set, the result is None.
    if (all) p.pages = MarkPages::All;
    if (range) p.pages = MarkPages::Range;
    if (none) p.pages = MarkPages::None;
    p.firstpage = r.Double();
    s.showpdf = r.Bool();
    s.outdir = PathFromFile(r.Ansi());
    s.sourcedir = PathFromFile(r.Ansi());
    s.picturedir = PathFromFile(r.Ansi());
    s.settingsopendir = PathFromFile(r.Ansi());
    s.settingssavedir = PathFromFile(r.Ansi());
    p.picture = ReadPicture(r, progress);
    // The width's and then the height's handler: with the aspect kept, the height stays.
    p.width = width;
    p.height = height;
    if (p.keepaspect) p.width = WidthForHeight(p.picture, height);

    // Ending exactly here is valid and leaves the later fields at their current values. Ending
    // inside a group is an error, so AtEnd is asked only between groups.
    if (r.AtEnd()) return;
    t.font = ReadFont(r, families);
    if (r.AtEnd()) return;
    t.lastpage = r.Double();
    p.lastpage = r.Double();
    t.startnumber = r.Double();
    if (r.AtEnd()) return;
    t.fromright = r.Bool();
    t.fromtop = r.Bool();
    p.fromright = r.Bool();
    if (r.AtEnd()) return;
    TextMark& u = s.text2;
    u.posx = r.Double();
    u.posy = r.Double();
    u.text = MemoFromFile(r.Ansi());
    r.Take(3);  // text 2's buttons: the mode below sets them
    u.firstpage = r.Double();
    u.colour = r.Colour();
    u.angle = r.Double();
    u.inback = r.Bool();
    u.lastpage = r.Double();
    u.startnumber = r.Double();
    u.fromright = r.Bool();
    u.fromtop = r.Bool();
    // Declarators are evaluated from left to right, so text 1's mode is read first. As arguments
    // of one call the two reads would have no fixed order.
    const int32_t mode1 = r.Int(), mode2 = r.Int();
    SetMode(t.pages, mode1);
    SetMode(u.pages, mode2);
    if (r.AtEnd()) return;
    s.opacity = r.Double();
    p.tolerance = r.Double();
    p.transcolour = r.Colour();
    p.transparent = r.Bool();
    if (r.AtEnd()) return;
    std::u16string face = r.Wide();
    // An empty name keeps the face that ReadFont found.
    if (!face.empty()) t.font.face = std::move(face);
}

}  // namespace

std::string PwsFileBytes(const WatermarkSettings& s, const RowProgress& progress) {
    Writer w;
    w.Int(static_cast<int32_t>(s.files.size()));
    for (const std::string& f : s.files) w.Ansi(PathToFile(f));
    const TextMark& t = s.text1;
    w.Double(t.posx);
    w.Double(t.posy);
    w.Ansi(MemoToFile(t.text));
    WriteRadios(w, t.pages);
    w.Double(t.firstpage);
    w.Colour(t.colour);
    w.Double(t.angle);
    w.Byte(t.inback);
    const PictureMark& p = s.pic;
    w.Double(p.posx);
    w.Double(p.posy);
    w.Double(p.width);
    w.Double(p.height);
    w.Byte(p.keepaspect);
    w.Byte(p.inback);
    WriteRadios(w, p.pages);
    w.Double(p.firstpage);
    w.Byte(s.showpdf);
    w.Ansi(PathToFile(s.outdir));
    w.Ansi(PathToFile(s.sourcedir));
    w.Ansi(PathToFile(s.picturedir));
    w.Ansi(PathToFile(s.settingsopendir));
    w.Ansi(PathToFile(s.settingssavedir));
    WritePicture(w, p.picture, progress);
    // From here on each group matches a stretch between two AtEnd checks in ReadBody.
    WriteFont(w, t.font);
    w.Double(t.lastpage);
    w.Double(p.lastpage);
    w.Double(t.startnumber);
    w.Byte(t.fromright);
    w.Byte(t.fromtop);
    w.Byte(p.fromright);
    const TextMark& u = s.text2;
    w.Double(u.posx);
    w.Double(u.posy);
    w.Ansi(MemoToFile(u.text));
    WriteRadios(w, u.pages);
    w.Double(u.firstpage);
    w.Colour(u.colour);
    w.Double(u.angle);
    w.Byte(u.inback);
    w.Double(u.lastpage);
    w.Double(u.startnumber);
    w.Byte(u.fromright);
    w.Byte(u.fromtop);
    // These two numbers, not the button bytes written earlier, restore the texts' choice of pages.
    w.Int(ModeValue(t.pages));
    w.Int(ModeValue(u.pages));
    w.Double(s.opacity);
    w.Double(p.tolerance);
    w.Colour(p.transcolour);
    w.Byte(p.transparent);
    // Stores the face in full, since WriteFont keeps only its beginning. A further group belongs
    // after this line, with its own AtEnd check in ReadBody.
    w.Wide(t.font.face);
    return w.Take();
}

PwsReadResult ParsePwsFile(std::string_view bytes, const WatermarkSettings& current, const FamilyLookup& families,
                           const RowProgress& progress) {
    PwsReadResult result;
    // ReadBody changes its target as it goes, so it gets a copy; a failure halfway leaves current
    // as it was.
    WatermarkSettings s = current;
    try {
        Reader r(bytes);
        ReadBody(r, s, families, progress);
    } catch (const IoError& e) {
        // Only IoError becomes a result; another exception, such as one thrown by progress,
        // reaches the caller.
        result.error = e.what();
        return result;
    }
    if (!PlainFolderName(s.outdir)) {
        result.error = "the sub-folder \"" + s.outdir + "\" is not one plain folder name";
        return result;
    }
    result.settings = std::move(s);
    return result;
}

PwsReadResult LoadPwsFile(const std::filesystem::path& file, const WatermarkSettings& current,
                          const RowProgress& progress) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {std::nullopt, "the file cannot be opened"};
    // The whole file is loaded first because the size checks compare against the bytes present.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return {std::nullopt, "the file cannot be read"};
    return ParsePwsFile(bytes, current, InstalledFamilyStartingWith, progress);
}

bool SavePwsFile(const std::filesystem::path& file, const WatermarkSettings& s, const RowProgress& progress) {
    // The bytes are complete before writing starts, so an exception while building them leaves the
    // old file untouched.
    return WriteFileAtomically(file, PwsFileBytes(s, progress));
}

}  // namespace halvora
