// Inline images: the dictionary reader with its abbreviations, the data up to the end marker, the
// filters and the decoding into a picture with its palette.
#include "pdf/content/inline_image.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/colour_operators.h"
#include "pdf/content/interpreter_errors.h"
#include "pdf/content/interpreter_state.h"
#include "pdf/file/filters/ascii85_decode.h"
#include "pdf/file/filters/ascii_hex_decode.h"
#include "pdf/file/filters/flate_decode.h"
#include "pdf/file/filters/inflate_buffer.h"
#include "pdf/file/filters/lzw_decode.h"
#include "pdf/file/filters/predictor.h"
#include "pdf/file/filters/run_length_decode.h"
#include "pdf/file/pdf_string.h"
#include "pdf/resources/picture_decoding.h"
#include "pdf/resources/picture_samples.h"
#include "model/pixel_colour.h"
#include "platform/dib/dib_library.h"

#include <algorithm>

namespace halvora {

namespace {

// Inline images are meant to be small; samples beyond this are not believed.
constexpr int64_t kMaxInlineImageBytes = int64_t{1} << 30;

// "next token as an integer"; a token that is no integer writes the number error line and keeps
// the value.
void ReadIntInto(TInterpState& st, int32_t& value) {
    const std::string token = st.doc.fb.ReadToken();
    try {
        value = StrToIntChecked(token);
    } catch (const StrToIntError& e) {
        WriteNumberErrorLine(st, e.what(), {});
    }
}

bool AtEnd(const FileBuffer& fb) { return fb.fpos >= fb.flen; }

int32_t DeviceComponents(std::string_view name, int32_t otherwise) {
    if (name == "/DeviceCMYK" || name == "/CMYK") return 4;
    if (name == "/DeviceRGB" || name == "/RGB") return 3;
    if (name == "/DeviceGray" || name == "/G") return 1;
    return otherwise;
}

void ReadLookup(TInterpState& st, InlineImage& img) {
    FileBuffer& fb = st.doc.fb;
    std::string lookup = fb.ReadToken();
    img.readcolorspace = true;
    img.palette.clear();
    if (!lookup.empty() && lookup[0] == '(') {
        for (const char16_t c : InterPretString(lookup)) img.palette.push_back(c == 0xFFFF ? 0 : static_cast<uint8_t>(c));
    } else if (!lookup.empty() && lookup[0] == '<') {
        while (lookup.back() != '>' && !AtEnd(fb)) lookup += fb.ReadToken();
        int hi = -1;
        for (size_t i = 1; i < lookup.size(); ++i) {
            const int v = HexCharValue(lookup[i], -1);
            if (v < 0) continue;
            if (hi < 0) {
                hi = v;
            } else {
                img.palette.push_back(static_cast<uint8_t>(hi * 16 + v));
                hi = -1;
            }
        }
    }
}

void ReadInlineIndexedSpace(TInterpState& st, InlineImage& img, const std::string& current) {
    FileBuffer& fb = st.doc.fb;
    const std::string next = fb.ReadToken();
    const bool named = current == "/I" || current == "/Indexed";
    if (!((named && next == "[") || next == "/I" || next == "/Indexed")) return;
    img.components = 1;
    img.palbase = DeviceComponents(fb.ReadToken(), img.palbase);
    ReadIntInto(st, img.hival);
    ReadLookup(st, img);
}

void FindInlineNamedSpace(TInterpState& st, InlineImage& img, const std::string& name) {
    const int32_t i = NamedColourSpace(st, name);
    if (i >= 0) {
        const TTColor& c = st.doc.colour.colors[static_cast<uint32_t>(i)];
        img.hival = c.indexcount;
        img.palette.assign(c.rpal.begin(), c.rpal.begin() + std::clamp<int64_t>(c.rpallen, 0, c.rpal.size()));
        img.palbase = c.ikind;
        img.mina = c.mina;
        img.maxa = c.maxa;
        img.minb = c.minb;
        img.maxb = c.maxb;
    }
}

int32_t FilterKind(std::string_view name) {
    if (name == "/DCTDecode" || name == "/DCT") return 1;
    if (name == "/FlateDecode" || name == "/Fl") return 2;
    if (name == "/CCITTFaxDecode" || name == "/CCF") return 3;
    if (name == "/LZWDecode" || name == "/LZW") return 4;
    if (name == "/RunLengthDecode" || name == "/RL") return 5;
    return 0;
}

void AddFilter(InlineImage& img, const std::string& name) {
    img.filters.push_back(name);
    img.filterkind = FilterKind(name);
}

void ReadInlineFilters(TInterpState& st, InlineImage& img) {
    FileBuffer& fb = st.doc.fb;
    std::string token = fb.ReadToken();
    if (token != "[") {
        AddFilter(img, token);
        return;
    }
    while (!AtEnd(fb)) {
        const int32_t at = fb.fpos;
        token = fb.ReadToken();
        if (token == "]") return;
        if (token == "ID") {
            fb.fpos = at;  // the dictionary reader meets it again
            return;
        }
        AddFilter(img, token);
    }
}

void ReadInlineDecodeParms(TInterpState& st, InlineImage& img) {
    FileBuffer& fb = st.doc.fb;
    img.prebits = 8;
    img.precolumns = 1;
    img.precolors = 1;
    if (fb.ReadToken() != "<<") return;
    while (!AtEnd(fb)) {
        const int32_t at = fb.fpos;
        const std::string key = fb.ReadToken();
        if (key == ">>") return;
        if (key == "ID") {
            fb.fpos = at;
            return;
        }
        if (key == "/EncodedByteAlign") {
            if (fb.ReadToken() == "true") img.EncodedByteAlign = true;
        } else if (key == "/K") {
            img.K = 0;
            ReadIntInto(st, img.K);
        } else if (key == "/BlackIs1") {
            if (fb.ReadToken() == "true") img.inversion = !img.inversion;
        } else if (key == "/Predictor") {
            ReadIntInto(st, img.predictor);
        } else if (key == "/Columns") {
            ReadIntInto(st, img.precolumns);
        } else if (key == "/Colors") {
            ReadIntInto(st, img.precolors);
        } else if (key == "/BitsPerComponent" || key == "/BPC") {
            ReadIntInto(st, img.prebits);
        }
    }
}

void ReadInlineDecode(TInterpState& st, InlineImage& img) {
    FileBuffer& fb = st.doc.fb;
    if (fb.ReadToken() != "[") return;
    double d0 = 0, d1 = 0;
    const bool read = ConvertOperands(st, {}, [&] {
        d0 = StrToFloatChecked(fb.ReadToken(), 29);
        d1 = StrToFloatChecked(fb.ReadToken(), 30);
    });
    if (read && d0 == 1 && d1 == 0) img.inversion = !img.inversion;
}

bool IsMarkerSeparator(uint8_t c) { return c == 13 || c == 10 || c == ' ' || c == 0; }
bool IsLineEndOrBlank(uint8_t c) { return c == 13 || c == 10 || c == ' '; }

// The position of the "E" of the end marker at or after `from`, or flen when there is none.
int32_t FindEndMarker(const FileBuffer& fb, int32_t from) {
    for (int32_t i = std::max(from, 0); i + 1 < fb.flen; ++i) {
        if (fb.fi[i] != 'E' || fb.fi[i + 1] != 'I') continue;
        if (i + 2 >= fb.flen) return i;
        const uint8_t after = fb.fi[i + 2];
        if (IsMarkerSeparator(after) || (after == 12 && i > 0 && IsLineEndOrBlank(fb.fi[i - 1]))) return i;
    }
    return fb.flen;
}

// Where the search for the end marker begins. ASCII85 data may hold "EI" and a line break among
// its characters (a large image nearly always does), so its marker is looked for behind the "~>"
// that ends the data; without one, from the start.
int32_t EndMarkerSearchStart(const FileBuffer& fb, const InlineImage& img, int32_t start) {
    const std::string& first = img.filters.front();
    if (first != "/A85" && first != "/ASCII85Decode") return start;
    for (int32_t i = start; i + 1 < fb.flen; ++i) {
        if (fb.fi[i] == '~' && fb.fi[i + 1] == '>') return i + 2;
    }
    return start;
}

// Moves the lexer behind the marker found at `e` and returns the position of its last byte.
int32_t PassMarker(FileBuffer& fb, int32_t e) {
    if (e >= fb.flen) {
        fb.fpos = fb.flen;
        return fb.flen;
    }
    const int32_t last = std::min(e + 2, fb.flen);
    fb.fpos = std::min(e + 3, fb.flen);
    return last;
}

// Flate data damaged part way keeps the samples inflated before the damage, as readers draw
// them; the samples after it come out 0. The picture then has a record like any other, which is
// selected, moved and deleted with the rest of the page.
bool InflateWhatDecodes(std::vector<uint8_t>& data) {
    const FilterResult result = FlateDecode(data);
    if (result == FilterResult::Decoded) return true;
    if (result == FilterResult::TooLarge) return false;
    // Not decoded: data still holds the coded bytes.
    std::vector<uint8_t> part;
    if (InflateBuffer(data, data.size() * 10, part) == FilterResult::TooLarge || part.empty()) return false;
    data = std::move(part);
    return true;
}

bool ApplyOne(std::vector<uint8_t>& data, const std::string& name) {
    if (name == "/RunLengthDecode" || name == "/RL") return RunLengthdecode(data) == FilterResult::Decoded;
    if (name == "/ASCII85Decode" || name == "/A85") return Ascii85decode(data) != FilterResult::TooLarge;
    if (name == "/ASCIIHexDecode" || name == "/AHx") {
        AsciiHEXdecode(data);
        return true;
    }
    if (name == "/FlateDecode" || name == "/Fl") return InflateWhatDecodes(data);
    if (name == "/LZWDecode" || name == "/LZW") return LzwDecodeBuffer(data, 1) == FilterResult::Decoded;
    return false;
}

bool IsKnownStreamFilter(const std::string& name) {
    for (const char* known : {"/RunLengthDecode", "/RL", "/ASCII85Decode", "/A85", "/ASCIIHexDecode", "/AHx",
                              "/FlateDecode", "/Fl", "/LZWDecode", "/LZW"}) {
        if (name == known) return true;
    }
    return false;
}

// The filters before the image filter; false (with the status line for an unknown name, when
// there is a status to tell) when the image cannot be made.
bool ApplyFilters(Progress* status, InlineImage& img) {
    const size_t count = img.filters.size() - (img.filterkind != 0 && !img.filters.empty() ? 1 : 0);
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = img.filters[i];
        if (!IsKnownStreamFilter(name)) {
            if (status) {
                status->status(u"The compression " + Latin1ToUtf16(name) +
                               u" is not supported. Therefore the picture can not be loaded!");
            }
            return false;
        }
        if (!ApplyOne(img.data, name)) return false;
    }
    return true;
}

void Depredict(InlineImage& img) {
    if (img.predictor > 0) img.data.resize(depredict(img.data, img.predictor, img.prebits, img.precolumns, img.precolors));
}

void Samples(const TCMYKTORGB& cmyk, InlineImage& img, dib& di) {
    InterPretPicData(img.data, img.components, img.BitsPerComponent, img.Width, img.Height, di, img.readcolorspace,
                     false, cmyk);
}

void DecodeCcitt(InlineImage& img, dib& di) {
    if (img.Width <= 1 || img.Height <= 1) return;
    PictureDecodeFields f;
    f.width = img.Width;
    f.height = img.Height;
    f.precolumns = img.Width;
    f.CCITTkparam = img.K;
    f.EncodedByteAlign = img.EncodedByteAlign;
    f.invertccitt = img.inversion;
    LoadCCITTPicture(f, img.data);
    di = std::move(f.di);
    img.inversion = false;
}

void DecodeJpeg(InlineImage& img, dib& di) {
    std::span<const uint8_t> bytes(img.data);
    if (bytes.size() >= 2 && bytes[0] == 10 && bytes[1] == 0xFF) bytes = bytes.subspan(1);
    OpenDibFromMemory(di, bytes, 7);
}

void SetPalette(const TCMYKTORGB& cmyk, const InlineImage& img, dib& di) {
    if (di.poi == nullptr || DibBitCount(di) > 8 || img.palette.empty()) return;
    // Lab entries are three bytes like RGB ones.
    const int64_t entry = img.palbase == 5 ? 3 : img.palbase;
    if (entry <= 0) return;
    const int64_t length = static_cast<int64_t>(img.palette.size());
    const int32_t colours = DibColorCount(di);
    for (int32_t i = 0; i < colours && i <= img.hival && (i + 1) * entry <= length; ++i) {
        const uint8_t* p = img.palette.data() + i * entry;
        uint8_t r = 0, g = 0, b = 0;
        switch (img.palbase) {
            case 1: r = g = b = p[0]; break;
            case 3: r = p[0], g = p[1], b = p[2]; break;
            case 4: cmyk(p[0], p[1], p[2], p[3], r, g, b); break;
            case 5: {
                const int32_t L = p[0] * 100 / 255;
                const int32_t a = (std::abs(img.mina) + std::abs(img.maxa)) * p[1] / 255 + img.mina;
                const int32_t bb = (std::abs(img.minb) + std::abs(img.maxb)) * p[2] / 255 + img.minb;
                LabToRGB(L, a, bb, r, g, b);
                break;
            }
            default: continue;
        }
        di.SetPaletteEntry(i, r, g, b);
    }
}

void Decode(Progress* status, const TCMYKTORGB& cmyk, InlineImage& img, dib& di) {
    FreeDib(di);
    if (img.Width < 1 || img.Height < 1 || img.BitsPerComponent < 1 || img.data.empty()) return;
    if (!ApplyFilters(status, img) || img.data.empty()) return;
    switch (img.filterkind) {
        case 5:
            if (RunLengthdecode(img.data) != FilterResult::Decoded) return;
            [[fallthrough]];
        case 0:
            if (static_cast<int64_t>(img.data.size()) >= InlineImageExpectedSize(img)) Samples(cmyk, img, di);
            break;
        case 4:
            if (LzwDecodeBuffer(img.data, 1) != FilterResult::Decoded) return;
            Depredict(img);
            Samples(cmyk, img, di);
            break;
        case 2:
            if (!InflateWhatDecodes(img.data)) return;
            Depredict(img);
            Samples(cmyk, img, di);
            break;
        case 3: DecodeCcitt(img, di); break;
        case 1: DecodeJpeg(img, di); break;
        default: break;
    }
    SetPalette(cmyk, img, di);
}

}  // namespace

int64_t InlineImageExpectedSize(const InlineImage& img) {
    if (img.Width <= 0 || img.Height <= 0 || img.BitsPerComponent <= 0 || img.components <= 0) return 0;
    const int64_t bits = int64_t{img.Width} * img.BitsPerComponent * img.components;
    const int64_t row = (bits + 7) / 8;
    if (row > kMaxInlineImageBytes / img.Height) return kMaxInlineImageBytes + 1;
    return row * img.Height;
}

void ReadInlineImageDict(TInterpState& st, InlineImage& img) {
    FileBuffer& fb = st.doc.fb;
    while (!AtEnd(fb)) {
        const int32_t at = fb.fpos;
        const std::string token = fb.ReadToken();
        // A view compares lengths first, so most keys never reach a byte comparison.
        const std::string_view key = token;
        if (key == "ID") {
            fb.fpos = at;
            // A stencil mask has one bit per sample, and may leave the key out.
            if (img.ImageMask && img.BitsPerComponent == 0) img.BitsPerComponent = 1;
            return;
        }
        if (fb.fpos <= at) fb.fpos = at + 1;
        if (key == "/W" || key == "/Width") {
            ReadIntInto(st, img.Width);
        } else if (key == "/H" || key == "/Height") {
            ReadIntInto(st, img.Height);
        } else if (key == "/BPC" || key == "/BitsPerComponent") {
            ReadIntInto(st, img.BitsPerComponent);
        } else if (key == "/CS" || key == "/ColorSpace") {
            const std::string space = fb.ReadToken();
            const int32_t device = DeviceComponents(space, 0);
            if (device != 0) {
                img.components = device;
            } else if (space == "[" || space == "/I" || space == "/Indexed") {
                ReadInlineIndexedSpace(st, img, space);
            } else {
                FindInlineNamedSpace(st, img, space);
            }
        } else if (key == "/F" || key == "/Filter") {
            ReadInlineFilters(st, img);
        } else if (key == "/DP" || key == "/DecodeParms") {
            ReadInlineDecodeParms(st, img);
        } else if (key == "/D" || key == "/Decode") {
            ReadInlineDecode(st, img);
        } else if (key == "/IM" || key == "/ImageMask") {
            img.ImageMask = fb.ReadToken() == "true";
        } else if (key == "/BlackIs1") {
            if (fb.ReadToken() == "true") img.inversion = !img.inversion;
        } else if (key == "/EncodedByteAlign") {
            if (fb.ReadToken() == "true") img.EncodedByteAlign = true;
        }
    }
}

int32_t ReadInlineImageData(TInterpState& st, InlineImage& img) {
    FileBuffer& fb = st.doc.fb;
    if (AtEnd(fb)) return fb.flen;
    // The lexer stands on "ID"; exactly one separator byte follows it.
    const int32_t start = std::min(fb.fpos + 3, fb.flen);
    if (!img.filters.empty()) {
        const int32_t e = FindEndMarker(fb, EndMarkerSearchStart(fb, img, start));
        img.data.assign(fb.fi + start, fb.fi + std::max(e, start));
        return PassMarker(fb, e);
    }
    const int64_t expected = InlineImageExpectedSize(img);
    int32_t from = start;
    if (expected > 0 && expected <= int64_t{fb.flen} - start) {
        img.data.assign(fb.fi + start, fb.fi + start + expected);
        from = start + static_cast<int32_t>(expected);
    }
    return PassMarker(fb, FindEndMarker(fb, from));
}


void DecodeInlineImage(TInterpState& st, InlineImage& img, dib& di) {
    Decode(&st.doc.services().progress, st.doc.colour.CMYKTORGB, img, di);
}

void DecodeInlineImage(const TCMYKTORGB& cmyk, InlineImage& img, dib& di) { Decode(nullptr, cmyk, img, di); }

}  // namespace halvora
