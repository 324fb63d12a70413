// Reading and writing the stamps file.
#include "app/stamps_file.h"

#include "foundation/ansi_code_page.h"
#include "foundation/atomic_file.h"
#include "foundation/io_error.h"
#include "foundation/length_prefixed_string.h"
#include "foundation/options_file.h"
#include "foundation/translation.h"
#include "foundation/utf.h"
#include "platform/services.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace halvora {

namespace {

constexpr int32_t kHeaderSize = 40;

// Colours are 0xRRGGBB in the list and Windows colour values (0x00BBGGRR) in the file.
uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

void WriteBytes(std::ostream& out, const void* data, size_t n) {
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
}
void WriteU8(std::ostream& out, bool v) { out.put(v ? 1 : 0); }
void WriteU16(std::ostream& out, uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    WriteBytes(out, b, 2);
}
void WriteU32(std::ostream& out, uint32_t v) { WriteInt32LE(out, static_cast<int32_t>(v)); }
void WriteDouble(std::ostream& out, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out.put(static_cast<char>(bits >> (8 * i)));
}

// Reads from the file's bytes; every read past the end throws.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ == bytes_.size(); }
    size_t left() const { return bytes_.size() - pos_; }
    std::string_view Take(size_t n) {
        if (n > left()) throw IoError("the file ends inside a stamp");
        const std::string_view part = bytes_.substr(pos_, n);
        pos_ += n;
        return part;
    }
    uint8_t U8() { return static_cast<uint8_t>(Take(1)[0]); }
    uint16_t U16() {
        const std::string_view b = Take(2);
        return static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8);
    }
    uint32_t U32() {
        const std::string_view b = Take(4);
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    double Double() {
        const std::string_view b = Take(8);
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
        return std::bit_cast<double>(v);
    }
    uint32_t Count(size_t unit) {
        const int32_t n = I32();
        if (n < 0) throw IoError("negative length");
        if (static_cast<uint64_t>(n) * unit > left()) throw IoError("a length runs past the end of the file");
        return static_cast<uint32_t>(n);
    }
    std::string Ansi() { return std::string(Take(Count(1))); }
    std::u16string Wide() {
        const std::string_view b = Take(static_cast<size_t>(Count(2)) * 2);
        std::u16string text(b.size() / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<uint8_t>(b[2 * i]) | static_cast<uint8_t>(b[2 * i + 1]) << 8);
        return text;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

void WriteHeader(std::ostream& out, const BITMAPINFOHEADER& h) {
    WriteU32(out, kHeaderSize);
    WriteInt32LE(out, h.biWidth);
    WriteInt32LE(out, h.biHeight);
    WriteU16(out, h.biPlanes);
    WriteU16(out, h.biBitCount);
    WriteU32(out, h.biCompression);
    WriteU32(out, h.biSizeImage);
    WriteInt32LE(out, h.biXPelsPerMeter);
    WriteInt32LE(out, h.biYPelsPerMeter);
    WriteU32(out, h.biClrUsed);
    WriteU32(out, h.biClrImportant);
}

BITMAPINFOHEADER ReadHeader(Reader& in) {
    BITMAPINFOHEADER h;
    h.biSize = in.U32();
    h.biWidth = in.I32();
    h.biHeight = in.I32();
    h.biPlanes = in.U16();
    h.biBitCount = in.U16();
    h.biCompression = in.U32();
    h.biSizeImage = in.U32();
    h.biXPelsPerMeter = in.I32();
    h.biYPelsPerMeter = in.I32();
    h.biClrUsed = in.U32();
    h.biClrImportant = in.U32();
    if (h.biSize != kHeaderSize) throw IoError("a picture header of another size");
    return h;
}

// Palette entries stored for a picture of `bits` per pixel: 2^bits up to 256, else none.
int32_t PaletteCount(int32_t bits) { return bits <= 8 ? 1 << bits : 0; }

void WritePicture(std::ostream& out, const dib& given) {
    dib blank;
    const dib* picture = &given;
    if (!given.pmi || !given.poi) {
        // A stamp always carries a picture; a text stamp's is a blank 10 x 10 one.
        blank.Allocate(10, 10, 24);
        picture = &blank;
    }
    const BITMAPINFOHEADER& h = picture->pmi->bmiHeader;
    const int32_t p = PaletteCount(h.biBitCount);
    WriteInt32LE(out, kHeaderSize + 4 * p);
    WriteInt32LE(out, p);
    WriteHeader(out, h);
    for (int32_t i = 0; i < p; ++i) {
        const RGBQUAD& q = picture->pmi->bmiColors[static_cast<size_t>(i)];
        const uint8_t entry[4] = {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved};
        WriteBytes(out, entry, 4);
    }
    WriteBytes(out, picture->poi, static_cast<size_t>(picture->bytew) * static_cast<size_t>(h.biHeight));
}

dib ReadPicture(Reader& in) {
    const int32_t h = in.I32();
    const int32_t p = in.I32();
    if (p < 0 || p > 256 || h != kHeaderSize + 4 * p) throw IoError("a picture header size that cannot be right");
    const BITMAPINFOHEADER header = ReadHeader(in);
    if (header.biCompression != 0 || header.biPlanes != 1 || p != PaletteCount(header.biBitCount))
        throw IoError("a picture header that cannot be right");
    // The rows must be in the file before any memory is asked for them.
    if (header.biWidth < 1 || header.biHeight < 1) throw IoError("a picture size that cannot be right");
    const uint64_t stride = (static_cast<uint64_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    if (stride * static_cast<uint64_t>(header.biHeight) + 4 * static_cast<uint64_t>(p) > in.left())
        throw IoError("the rows of a picture run past the end of the file");
    dib picture;
    if (!picture.Allocate(header.biWidth, header.biHeight, header.biBitCount))
        throw IoError("a picture size that cannot be right");
    for (int32_t i = 0; i < p; ++i) {
        const std::string_view e = in.Take(4);
        picture.SetPaletteEntry(i, static_cast<uint8_t>(e[2]), static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[0]));
        picture.pmi->bmiColors[static_cast<size_t>(i)].rgbReserved = static_cast<uint8_t>(e[3]);
    }
    const size_t rows = static_cast<size_t>(picture.bytew) * static_cast<size_t>(header.biHeight);
    const std::string_view bits = in.Take(rows);
    std::memcpy(picture.poi, bits.data(), rows);
    picture.pmi->bmiHeader = header;
    return picture;
}

}  // namespace

std::string StampsFileBytes(std::span<const TStamp> stamps) {
    std::ostringstream out(std::ios::binary);
    WriteInt32LE(out, static_cast<int32_t>(stamps.size()));
    for (const TStamp& s : stamps) {
        WriteDouble(out, s.width);
        WriteDouble(out, s.height);
        BlockWriteAnsiString(out, UnicodeToAnsi(s.text));
        WritePicture(out, s.picture);
    }
    for (const TStamp& s : stamps) {
        WriteU8(out, s.istextstamp);
        WriteU8(out, s.adddate);
        WriteDouble(out, s.angle);
        WriteDouble(out, s.fontsize);
        WriteU32(out, SwapRedBlue(s.textcolour));
    }
    for (const TStamp& s : stamps) {
        WriteU8(out, s.transparent);
        WriteU32(out, SwapRedBlue(s.transparentcolour));
        WriteInt32LE(out, s.tolerance);
    }
    for (const TStamp& s : stamps) BlockWriteWideString(out, s.text);
    for (const TStamp& s : stamps) WriteU8(out, s.allpages);
    return std::move(out).str();
}

StampsFileContents ParseStampsFile(std::string_view bytes) {
    StampsFileContents c;
    if (bytes.empty()) return c;  // an empty file lists no stamps
    try {
        Reader in(bytes);
        // The smallest entry: two sizes, an empty text, the header and palette sizes and a header.
        const uint32_t n = in.Count(8 + 8 + 4 + 4 + 4 + kHeaderSize);
        for (uint32_t i = 0; i < n; ++i) {
            TStamp s;
            s.width = static_cast<float>(in.Double());
            s.height = static_cast<float>(in.Double());
            s.text = AnsiToUnicode(in.Ansi());
            s.picture = ReadPicture(in);
            // Fields of blocks the file may lack stay 0 or false.
            s.fontsize = 0;
            s.transparentcolour = 0;
            c.stamps.push_back(std::move(s));
        }
        if (!in.AtEnd()) {
            for (TStamp& s : c.stamps) {
                s.istextstamp = in.U8() != 0;
                s.adddate = in.U8() != 0;
                s.angle = static_cast<float>(in.Double());
                s.fontsize = static_cast<float>(in.Double());
                s.textcolour = SwapRedBlue(in.U32());
            }
        }
        if (!in.AtEnd()) {
            for (TStamp& s : c.stamps) {
                s.transparent = in.U8() != 0;
                s.transparentcolour = SwapRedBlue(in.U32());
                s.tolerance = in.I32();
            }
        }
        if (!in.AtEnd())
            for (TStamp& s : c.stamps) s.text = in.Wide();
        if (!in.AtEnd())
            for (TStamp& s : c.stamps) s.allpages = in.U8() != 0;
    } catch (const IoError& e) {
        c.stamps.clear();
        c.error = e.what();
    }
    return c;
}

void StampStore::OpenStamps(Translation& translation, MessageSink& messages, const std::filesystem::path& progpath,
                            bool noconfig) {
    maysave_ = false;
    if (noconfig) return;
    const std::filesystem::path name = GetProgramDir(false, progpath) / kStampsFileName;
    std::error_code ec;
    if (!std::filesystem::exists(name, ec)) {
        maysave_ = !ec;  // no file to lose
        ondisk_ = StampsFileBytes({});
        return;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) return;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    StampsFileContents c = in.bad() ? StampsFileContents{{}, "read error"} : ParseStampsFile(bytes);
    stamps.clear();
    if (!c.error.empty()) {
        messages.show(MessageKind::Error, translation.LanguageMessage(27) + FromUtf8(name.string()));
        return;
    }
    stamps = std::move(c.stamps);
    ondisk_ = StampsFileBytes(stamps);
    maysave_ = true;
}

bool StampStore::SaveStamps(Translation& translation, MessageSink& messages, const std::filesystem::path& progpath) {
    if (!maysave_) return true;
    std::string bytes = StampsFileBytes(stamps);
    if (bytes == ondisk_) return true;
    const std::filesystem::path name = GetProgramDir(true, progpath) / kStampsFileName;
    if (WriteFileAtomically(name, bytes)) {
        ondisk_ = std::move(bytes);
        return true;
    }
    messages.show(MessageKind::Error, translation.LanguageMessage(124) + FromUtf8(name.string()));
    return false;
}

}  // namespace halvora
