// Decoding picture and form streams from a file buffer: the filter chain, the image decoders,
// and the colour corrections of Separation, DeviceN and Indexed pictures.
#include "pdf/resources/picture_decoding.h"
#include "platform/dib/dib_library.h"
#include "platform/services.h"
#include "test_paths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace halvora {
namespace {

using Bytes = std::vector<uint8_t>;
const std::filesystem::path kFixtures(HALVORA_FIXTURES_DIR);

// A path that cannot be opened gives an empty vector, not an error, so tests that index or decode
// a fixture first assert that its bytes are not empty.
Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// compressBound gives the largest size the result can need. compress then writes the real size to
// n, and the resize cuts the unused tail so that it does not become part of the stream. The result
// has the zlib wrapper that FlateDecode data carries.
Bytes Deflate(const Bytes& in) {
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    Bytes out(n);
    compress(out.data(), &n, in.data(), static_cast<uLong>(in.size()));
    out.resize(n);
    return out;
}

// Two digits a byte, high half first, then the ">" that ends ASCIIHexDecode data: the bytes 0x0A
// 0xFF become "0AFF>".
std::string Hex(const Bytes& in) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : in) s += {digits[b >> 4], digits[b & 15]};
    return s + ">";
}

// Keeps every status line in order, so that a test can check both the wording and that nothing
// else was reported. It does not ask for cancelling, so no decode is cut short through it.
class RecordingProgress : public Progress {
public:
    void step(int) override {}
    void status(std::u16string_view line) override { lines.emplace_back(line); }
    bool cancelled() const override { return false; }
    std::vector<std::u16string> lines;
};

// Lets a test write its tint transform as a lambda. Inputs and outputs sit in arrays of four
// floats; the first argument tells how many inputs count, and the lambdas here return how many
// outputs they set, 1 for grey and 3 for RGB.
class Tint : public PictureTintFunction {
public:
    using Fn = std::function<int32_t(int32_t, const float (&)[4], float (&)[4])>;
    explicit Tint(Fn fn) : fn_(std::move(fn)) {}
    int32_t Evaluate(int32_t inputs, const float (&in)[4], float (&out)[4]) const override { return fn_(inputs, in, out); }

private:
    Fn fn_;
};

// A file of text pieces and streams, with a context that decodes from it.
class PictureFile {
public:
    // Returns the offset of the first byte added, not the end. Those offsets serve as stream,
    // colour space and object positions, and they stay valid because the buffer only grows at its
    // end.
    int32_t Add(const std::string& text) {
        const auto at = static_cast<int32_t>(bytes_.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return at;
    }
    int32_t Add(const Bytes& data) {
        const auto at = static_cast<int32_t>(bytes_.size());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return at;
    }
    // "N 0 obj" and the text; the object's position is that of the token after "obj".
    void AddObject(int32_t n, const std::string& text) {
        Add(std::to_string(n) + " 0 obj\n");
        // The header is added by a separate call so that this one returns the offset just behind
        // it. With object 7 first in the file, "7 0 obj\n" takes bytes 0 to 7 and the stored
        // position is 8.
        objects_[n] = Add(text + "\nendobj\n");
    }
    // The stream with its length; pos2 is where "stream" stands, as a dictionary reader leaves it.
    void AddStream(PictureDecodeFields& b, const Bytes& data) {
        Add("\n");
        b.pos2 = Add("stream\r\n");
        Add(data);
        Add("\nendstream\n");
        // The length is that of the encoded data, before any filter is undone. A test that wants a
        // wrong length has to set it after this call.
        b.len = static_cast<int32_t>(data.size());
    }
    // Call this once everything has been added, since the buffer is loaded here from the bytes
    // present now. The context points into this object (file buffer, progress and the captured
    // this), so the PictureFile must stay alive and in place while the context is used.
    PictureDecodeContext& Context(Tint::Fn tint = {}) {
        fb_.Load(bytes_);
        ctx_.fb = &fb_;
        // Looks up only the object number and ignores the second argument. An object that was not
        // added gives nullopt, not a position of 0, which would be a valid offset.
        ctx_.object_position = [this](int32_t obj, int32_t) -> std::optional<int32_t> {
            auto it = objects_.find(obj);
            if (it == objects_.end()) return std::nullopt;
            return it->second;
        };
        if (tint) {
            // The tint is captured by value because the parameter is gone once Context returns,
            // while the reader is called later, during the decode. Each call hands a new Tint to
            // its caller.
            ctx_.read_function = [tint](FileBuffer& fb) -> std::unique_ptr<PictureTintFunction> {
                fb.ReadToken();  // the function's reference in these files: "9 0 R"
                fb.ReadToken();
                fb.ReadToken();
                return std::make_unique<Tint>(tint);
            };
        }
        ctx_.progress = &progress;
        return ctx_;
    }
    RecordingProgress progress;

private:
    Bytes bytes_;
    std::map<int32_t, int32_t> objects_;
    FileBuffer fb_;
    PictureDecodeContext ctx_;
};

// Sets only the size, the depth and the component count, which goes into FarbMODE. Other fields
// keep their defaults, so each test shows the filter, colour space or inversion it depends on.
PictureDecodeFields Image(int32_t w, int32_t h, int32_t bpp, int32_t components) {
    PictureDecodeFields b;
    b.isimage = true;
    b.width = w;
    b.height = h;
    b.bpp = bpp;
    b.FarbMODE = components;
    return b;
}

// Up to 8 bits getpixel gives an index, which is looked up in the colour table. Above that it
// gives a packed colour with red in the lowest byte: 0x1E140A is R 10, G 20, B 30.
std::array<int, 3> Rgb(const dib& d, int32_t x, int32_t y) {
    const uint32_t v = getpixel(d, x, y);
    if (DibBitCount(d) <= 8) {
        const RGBQUAD q = d.pmi->bmiColors[v];
        return {q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
    return {static_cast<int>(v & 255), static_cast<int>(v >> 8 & 255), static_cast<int>(v >> 16 & 255)};
}

TEST(LoadOnePicture, HexThenFlateWithPngPredictor) {
    // 2 x 2 RGB, rows predicted "Up".
    const Bytes rows = {2, 10, 20, 30, 40, 50, 60, 2, 1, 1, 1, 255, 255, 255};
    PictureFile file;
    PictureDecodeFields b = Image(2, 2, 8, 3);
    b.filters = {"/ASCIIHexDecode", "/FlateDecode"};
    b.filterssetted = true;
    b.filter = kImageFilterFlate;
    // Predictor 12 belongs to the PNG group, where each row starts with a byte naming its method.
    // A row is therefore 1 + 2 x 3 = 7 bytes, and the 14 bytes above make the two rows.
    b.predictor = 12, b.precolors = 3, b.precolumns = 2, b.prebits = 8;
    // The encoding runs against the order of the filter list: the list is undone from its first
    // entry on, so the hex layer has to be the outer one.
    const std::string hex = Hex(Deflate(rows));
    file.AddStream(b, Bytes(hex.begin(), hex.end()));
    LoadOnePicture(b, file.Context());
    ASSERT_NE(b.di.poi, nullptr);
    EXPECT_EQ(Rgb(b.di, 0, 0), (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(Rgb(b.di, 0, 1), (std::array<int, 3>{11, 21, 31}));
    // "Up" adds the byte above modulo 256. The second pixel of row 1 holds 255 three times under
    // 40 50 60: 255 + 40 = 295, less 256 is 39, and likewise 49 and 59. The first row has zeros
    // above it and stays as written.
    EXPECT_EQ(Rgb(b.di, 1, 1), (std::array<int, 3>{39, 49, 59}));
}

TEST(LoadOnePicture, RunLengthAloneIsReadAsPlainSamples) {
    PictureFile file;
    PictureDecodeFields b = Image(3, 2, 8, 1);
    b.filters = {"/RunLengthDecode"};
    b.filterssetted = true;
    b.filter = kImageFilterRunLength;
    // The length byte 5 means that the next 5 + 1 = 6 bytes are copied as they are, and 128 ends
    // the data. That gives the 3 x 2 samples 1 to 6, the last of them at pixel (2, 1).
    file.AddStream(b, Bytes{5, 1, 2, 3, 4, 5, 6, 128});
    LoadOnePicture(b, file.Context());
    ASSERT_NE(b.di.poi, nullptr);
    // Once the run lengths are undone the record says that no image filter is left, so the samples
    // are read as plain data and not decoded a second time.
    EXPECT_EQ(b.filter, kImageFilterNone);
    EXPECT_EQ(DibBitCount(b.di), 8);
    EXPECT_EQ(getpixel(b.di, 2, 1), 6u);
}

TEST(LoadOnePicture, UnknownFilterStopsWithAStatusLine) {
    PictureFile file;
    PictureDecodeFields b = Image(3, 2, 8, 1);
    b.filters = {"/Funny", "/FlateDecode"};
    b.filterssetted = true;
    b.filter = kImageFilterFlate;
    file.AddStream(b, Deflate(Bytes(6, 1)));
    LoadOnePicture(b, file.Context());
    EXPECT_EQ(b.di.poi, nullptr);
    // The unknown name comes first in the list, so the known /FlateDecode behind it is not
    // reached. Exactly one line is expected, naming the filter with its slash.
    ASSERT_EQ(file.progress.lines.size(), 1u);
    EXPECT_EQ(file.progress.lines[0], u"This compression is not supported: /Funny Therefore the picture can not be loaded!");
}

TEST(LoadOnePicture, NoStreamKeywordDecodesNothing) {
    PictureFile file;
    PictureDecodeFields b = Image(1, 1, 8, 3);
    // The position points at a token other than "stream". A length above zero is not enough to
    // make the following bytes count as picture data.
    b.pos2 = file.Add("endobj 1 2 3");
    b.len = 3;
    LoadOnePicture(b, file.Context());
    EXPECT_EQ(b.di.poi, nullptr);
}

TEST(LoadOnePicture, JpegWithOneByteTooManyStillOpens) {
    Bytes jpeg = ReadFile(kFixtures / "pictures" / "sample.jpg");
    ASSERT_FALSE(jpeg.empty());
    jpeg.push_back(0x00);
    PictureFile file;
    PictureDecodeFields b = Image(13, 7, 8, 3);
    b.filters = {"/DCTDecode"};
    b.filterssetted = true;
    b.filter = kImageFilterDCT;
    file.AddStream(b, jpeg);
    LoadOnePicture(b, file.Context());
    ASSERT_NE(b.di.poi, nullptr);
    EXPECT_EQ(DibWidth(b.di), 13);
    EXPECT_EQ(DibBitCount(b.di), 24);
}

TEST(LoadOnePicture, Jpeg2000FromMemory) {
    const Bytes jp2 = ReadFile(kFixtures / "pictures" / "sample.jp2");
    const Bytes reference = ReadFile(kFixtures / "pictures" / "sample.rgb");
    ASSERT_FALSE(jp2.empty());
    ASSERT_GT(reference.size(), 8u);
    // The stream carries its own depth: a dictionary without /BitsPerComponent decodes too.
    for (int32_t bits : {8, 0}) {
        SCOPED_TRACE(bits);
        PictureFile file;
        PictureDecodeFields b = Image(13, 7, bits, 3);
        b.filters = {"/JPXDecode"};
        b.filterssetted = true;
        b.filter = kImageFilterJPX;
        file.AddStream(b, jp2);
        LoadOnePicture(b, file.Context());
        ASSERT_NE(b.di.poi, nullptr);
        const size_t header = 5;  // "13 7\n"
        // The reference holds three bytes a pixel, row by row from the top. Pixel (4, 6) is number
        // 6 x 13 + 4 = 82, so its red byte stands at 5 + 82 x 3 = 251.
        EXPECT_EQ(Rgb(b.di, 4, 6),
                  (std::array<int, 3>{reference[header + (6 * 13 + 4) * 3], reference[header + (6 * 13 + 4) * 3 + 1],
                                      reference[header + (6 * 13 + 4) * 3 + 2]}));
    }
}

TEST(LoadOnePicture, CmykJpegIsConvertedAndDecodeInversionComplements) {
    // cmyk.jpg has the Adobe marker (inks stored inverted), cmyk_plain.jpg the same bytes without
    // it. A PDF's DCTDecode gives the samples as stored either way: the complements 225 195 165
    // 235 give black through the plain converter; a /Decode [1 0 ...] turns them back into the
    // inks 30 60 90 20, R G B 205 175 145.
    struct Case {
        const char* file;
        bool invert;
        std::array<int, 3> rgb;
    };
    for (const Case& c : {Case{"cmyk.jpg", false, {0, 0, 0}}, Case{"cmyk.jpg", true, {205, 175, 145}},
                          Case{"cmyk_plain.jpg", false, {0, 0, 0}}, Case{"cmyk_plain.jpg", true, {205, 175, 145}}}) {
        SCOPED_TRACE(std::string(c.file) + (c.invert ? " inverted" : ""));
        const Bytes jpeg = ReadFile(kFixtures / "pictures" / c.file);
        ASSERT_FALSE(jpeg.empty());
        PictureFile file;
        PictureDecodeFields b = Image(16, 16, 8, 4);
        b.filters = {"/DCTDecode"};
        b.filterssetted = true;
        b.filter = kImageFilterDCT;
        // Despite its name the field also carries the /Decode inversion of a four-component JPEG.
        // The load uses it up, which is why it is expected to be false afterwards in every case.
        b.invertccitt = c.invert;
        file.AddStream(b, jpeg);
        LoadOnePicture(b, file.Context());
        ASSERT_NE(b.di.poi, nullptr);
        EXPECT_EQ(DibBitCount(b.di), 24);
        EXPECT_FALSE(b.invertccitt);
        const auto rgb = Rgb(b.di, 8, 8);
        // JPEG is lossy, so a difference of 3 is allowed. The expected values follow from 255 -
        // ink - black: with inks 30 60 90 20 red is 255 - 30 - 20 = 205, while the stored 225 and
        // 235 fall below 0 and give 0.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], c.rgb[i], 3) << i;
    }
}

// fax_picture.pbm: P4, 203 x 61, 1 = black.
bool PbmBlack(const Bytes& pbm, int32_t x, int32_t y) {
    // A row of 203 bits takes 26 bytes, and the header "P4\n203 61\n" takes 10. The leftmost pixel
    // is the highest bit: x = 190 is in byte 23 of its row, shifted down by 7 - 6 = 1.
    return (pbm[10 + static_cast<size_t>(y) * 26 + static_cast<size_t>(x >> 3)] >> (7 - (x & 7)) & 1) != 0;
}

TEST(LoadOnePicture, CcittPicturesOfEveryKind) {
    const Bytes pbm = ReadFile(kFixtures / "bilevel" / "fax_picture.pbm");
    ASSERT_FALSE(pbm.empty());
    struct Case {
        const char* file;
        int32_t k, width;
    };
    // The last one is coded at 203 columns for a picture 150 wide: decoded wide, cut to width.
    for (const Case& c : {Case{"fax_k0.bin", 0, 203}, Case{"fax_k4.bin", 4, 203}, Case{"fax_g4.bin", -1, 203},
                          Case{"fax_g4.bin", -1, 150}}) {
        PictureFile file;
        PictureDecodeFields b = Image(c.width, 61, 1, 1);
        b.filters = {"/CCITTFaxDecode"};
        b.filterssetted = true;
        b.filter = kImageFilterCCITT;
        // The sign of K selects the coding: 0 is one-dimensional Group 3, above 0 mixes one- and
        // two-dimensional rows, and below 0 is Group 4. A wrong K would read the same bits as
        // other codes.
        b.CCITTkparam = c.k;
        // The coded row length stays 203 even when the picture is 150 wide. Decoding with 150
        // columns would end rows too early and put all that follows out of step.
        b.precolumns = 203;
        file.AddStream(b, ReadFile(kFixtures / "bilevel" / c.file));
        LoadOnePicture(b, file.Context());
        ASSERT_NE(b.di.poi, nullptr) << c.file;
        ASSERT_EQ(DibWidth(b.di), c.width);
        // Mismatches are counted and checked once, so a broken decoder gives one number a case and
        // not thousands of messages.
        int wrong = 0;
        for (int32_t y = 0; y < 61; ++y)
            for (int32_t x = 0; x < c.width; ++x) wrong += (Rgb(b.di, x, y)[0] == 0) != PbmBlack(pbm, x, y);
        EXPECT_EQ(wrong, 0) << c.file << " " << c.width;
        EXPECT_TRUE(b.isalreadyreaded);
    }
}

// A fax picture of one row (as the save writes a one-row bi-level picture) decodes like any
// other; one row or one column of damaged data gives a picture or none, never a crash.
TEST(LoadOnePicture, CcittPicturesOfOneRowOrColumn) {
    // T.6: horizontal mode, 4 white, 4 black, then the end-of-block pair.
    const Bytes row = {0x36, 0xC0, 0x04, 0x00, 0x40};
    for (const bool inverted : {false, true}) {
        PictureFile file;
        PictureDecodeFields b = Image(8, 1, 1, 1);
        b.filters = {"/CCITTFaxDecode"};
        b.filterssetted = true;
        b.filter = kImageFilterCCITT;
        b.CCITTkparam = -1;
        b.invertccitt = inverted;
        // The bits are 001 for horizontal mode, 1011 for four white, 011 for four black, then
        // 000000000001 twice. The first ten, 0011 0110 11, are 0x36 and the top of 0xC0.
        file.AddStream(b, row);
        LoadOnePicture(b, file.Context());
        ASSERT_NE(b.di.poi, nullptr) << inverted;
        // Pixels 4 to 7 are the black run. The comparison with inverted swaps the expectation, so
        // x = 5 is black in the first pass and white in the second.
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Rgb(b.di, x, 0)[0] == 0, (x >= 4) != inverted) << x;
    }
    for (const auto& [w, h] : {std::pair{1, 7}, std::pair{7, 1}}) {
        for (int32_t k : {-1, 0, 2}) {
            PictureFile file;
            PictureDecodeFields b = Image(w, h, 1, 1);
            b.filter = kImageFilterCCITT;
            b.CCITTkparam = k;
            file.AddStream(b, Bytes{0x00, 0x01, 0xFF, 0x13, 0x80, 0x00, 0x00, 0x01});
            LoadOnePicture(b, file.Context());
            // Damaged data may give a picture or none, and both pass. If there is one, it must
            // still have the width of the dictionary and not one taken from the data.
            if (b.di.poi != nullptr) {
                EXPECT_EQ(DibWidth(b.di), w);
            }
        }
    }
}

TEST(LoadOnePicture, CcittInversionIsTakenFromTheDictionaryEachTime) {
    PictureFile file;
    PictureDecodeFields b = Image(203, 61, 1, 1);
    b.filters = {"/CCITTFaxDecode"};
    b.filterssetted = true;
    b.filter = kImageFilterCCITT;
    b.CCITTkparam = -1;
    b.invertccitt = true;  // /BlackIs1 or /Decode [1 0]
    file.AddStream(b, ReadFile(kFixtures / "bilevel" / "fax_g4.bin"));
    PictureDecodeContext& ctx = file.Context();
    LoadOnePicture(b, ctx);
    ASSERT_NE(b.di.poi, nullptr);
    const uint32_t first = getpixel(b.di, 190, 30);
    EXPECT_FALSE(b.invertccitt);
    // The first load clears invertccitt and sets this flag to keep the fact that the dictionary
    // asked for inversion. A reload that looked at invertccitt alone would give the opposite
    // colours, which the second getpixel below would show.
    EXPECT_TRUE(b.invertccittreadnew);
    FreeDib(b.di);
    LoadOnePicture(b, ctx);
    ASSERT_NE(b.di.poi, nullptr);
    EXPECT_EQ(getpixel(b.di, 190, 30), first);
}

TEST(LoadOnePicture, Jbig2PageAsPopplerDecodesIt) {
    const auto folder = kFixtures / "pictures" / "jbig2";
    if (!std::filesystem::exists(folder / "stream.jb2")) GTEST_SKIP() << "no JBIG2 fixture";
    int32_t w = 0, h = 0;
    std::ifstream(folder / "info.txt") >> w >> h;
    const Bytes expected = ReadFile(folder / "expected.pbm");
    PictureFile file;
    PictureDecodeFields b = Image(w, h, 1, 1);
    b.filters = {"/JBIG2Decode"};
    b.filterssetted = true;
    b.filter = kImageFilterJBIG2;
    file.AddStream(b, ReadFile(folder / "stream.jb2"));
    LoadOnePicture(b, file.Context());
    ASSERT_NE(b.di.poi, nullptr);
    ASSERT_EQ(DibWidth(b.di), w);
    ASSERT_EQ(DibHeight(b.di), h);
    // expected.pbm: P4 with a "w h" line, 1 = black.
    size_t at = 0;
    // Stops just behind the second newline, since the step of the loop still runs after that
    // newline is counted. For a header "P4\n16 8\n" that leaves at on 8, the first byte of pixels.
    for (int lines = 0; lines < 2 && at < expected.size(); ++at)
        if (expected[at] == '\n') ++lines;
    const size_t stride = (static_cast<size_t>(w) + 7) / 8;
    // With this size checked, every index in the loops below lies inside the file. The stride
    // rounds up to whole bytes, so 9 pixels take 2.
    ASSERT_GE(expected.size(), at + stride * static_cast<size_t>(h));
    int wrong = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool black = (expected[at + static_cast<size_t>(y) * stride + (x >> 3)] >> (7 - (x & 7)) & 1) != 0;
            wrong += (Rgb(b.di, x, y)[0] == 0) != black;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(LoadOnePicture, SeparationGetsItsPaletteFromTheTintFunction) {
    for (bool decode_inverted : {false, true}) {
        PictureFile file;
        PictureDecodeFields b = Image(2, 1, 8, 1);
        b.readcolorspace = true;
        b.colorspacepos = file.Add("[/Separation /Spot /DeviceGray 9 0 R] ");
        b.decodeinvert = decode_inverted;
        file.AddStream(b, Bytes{0, 255});
        // The transform turns full ink into black: sample 0 gives 1 - 0 = 1, or 255, and sample
        // 255 gives 0. The samples stay as indexes and the colours go into the 256 palette
        // entries; with the inverted Decode the two ends change places.
        LoadOnePicture(b, file.Context([](int32_t, const float (&in)[4], float (&out)[4]) {
            out[0] = 1 - in[0];
            return 1;
        }));
        ASSERT_NE(b.di.poi, nullptr);
        EXPECT_TRUE(b.separationcolor);
        EXPECT_EQ(DibColorCount(b.di), 256);
        EXPECT_EQ(Rgb(b.di, 0, 0)[0], decode_inverted ? 0 : 255);
        EXPECT_EQ(Rgb(b.di, 1, 0)[0], decode_inverted ? 255 : 0);
        // A Decode inversion applied to the palette once is remembered.
        EXPECT_EQ(b.invertccitt, decode_inverted);
        EXPECT_EQ(b.isnotfirstinterpet, decode_inverted);
    }
}

TEST(LoadOnePicture, IndexedLookupsFillOnlyTheEntriesTheyHold) {
    struct Case {
        const char* space;
        std::array<int, 3> entry0, entry1;
    };
    // The four cases cover the forms of a lookup: hex string, literal string with octal escapes
    // (\377 is 255, \100 is 64), a stream reference, and CMYK entries of four bytes. The last goes
    // through the CMYK conversion, so FF000000, cyan alone, becomes 0 255 255.
    for (const Case& c : {Case{"[/Indexed /DeviceRGB 1 <FF0000 00FF00>]", {255, 0, 0}, {0, 255, 0}},
                          Case{"[/Indexed /DeviceGray 1 (\\377\\100)]", {255, 255, 255}, {64, 64, 64}},
                          Case{"[/Indexed [/DeviceRGB] 1 7 0 R]", {1, 2, 3}, {4, 5, 6}},
                          Case{"[/Indexed /DeviceCMYK 1 <00000000 FF000000>]", {255, 255, 255}, {0, 255, 255}}}) {
        PictureFile file;
        file.AddObject(7, "<< /Length 13 /Filter /ASCIIHexDecode >>\nstream\n010203040506>\nendstream");
        PictureDecodeFields b = Image(3, 1, 8, 1);
        b.readcolorspace = true;
        b.colorspacepos = file.Add(std::string(c.space) + " ");
        file.AddStream(b, Bytes{0, 1, 2});
        LoadOnePicture(b, file.Context());
        ASSERT_NE(b.di.poi, nullptr) << c.space;
        // This holds the highest index as written in the colour space, not the number of entries:
        // 1 here stands for two colours.
        EXPECT_EQ(b.indexcount, 1);
        EXPECT_EQ(Rgb(b.di, 0, 0), c.entry0) << c.space;
        EXPECT_EQ(Rgb(b.di, 1, 0), c.entry1) << c.space;
        EXPECT_EQ(Rgb(b.di, 2, 0), (std::array<int, 3>{2, 2, 2})) << c.space;  // beyond hival: unchanged
    }
}

TEST(LoadOnePicture, UnknownPaletteFilterDropsThePalette) {
    PictureFile file;
    file.AddObject(7, "<< /Length 3 /Filter /Odd >>\nstream\nabc\nendstream");
    PictureDecodeFields b = Image(3, 1, 8, 1);
    b.readcolorspace = true;
    b.colorspacepos = file.Add("[/Indexed /DeviceRGB 0 7 0 R] ");
    file.AddStream(b, Bytes{0, 1, 2});
    LoadOnePicture(b, file.Context());
    // The lookup bytes are dropped, not used undecoded as colours. The message speaks of the
    // palette, unlike the one for a picture whose own filter is unknown.
    EXPECT_TRUE(b.rpal.empty());
    ASSERT_EQ(file.progress.lines.size(), 1u);
    EXPECT_EQ(file.progress.lines[0],
              u"This compression is not supported: /Odd Therefore the color palette can not be loaded!");
}

TEST(LoadOnePicture, ZeroLengthIsMeasuredUpToEndstream) {
    // /Length 0 over real data (as some writers leave it): the data up to endstream is the picture.
    PictureFile file;
    PictureDecodeFields b = Image(2, 1, 8, 3);
    file.AddStream(b, Bytes{255, 0, 0, 0, 0, 255});
    // Has to follow AddStream, which sets the true length of 6.
    b.len = 0;
    LoadOnePicture(b, file.Context());
    ASSERT_NE(b.di.poi, nullptr);
    EXPECT_EQ(Rgb(b.di, 0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(Rgb(b.di, 1, 0), (std::array<int, 3>{0, 0, 255}));
}

TEST(LoadOnePicture, IccBasedTakesItsComponentCount) {
    PictureFile file;
    file.AddObject(8, "<< /Alternate /DeviceRGB /N 4 /Length 0 >>");
    PictureDecodeFields b = Image(1, 1, 8, 3);
    b.readcolorspace = true;
    b.colorspacepos = file.Add("[/ICCBased 8 0 R] ");
    file.AddStream(b, Bytes{0, 0, 0, 255});
    LoadOnePicture(b, file.Context());
    // The object's /N 4 wins over both the 3 set above and the three-component /Alternate. The
    // colour below cannot show this alone, since 0 0 0 is black as RGB too, just as 0 0 0 255 is
    // black as CMYK.
    EXPECT_EQ(b.FarbMODE, 4);
    ASSERT_NE(b.di.poi, nullptr);
    EXPECT_EQ(Rgb(b.di, 0, 0), (std::array<int, 3>{0, 0, 0}));
}

TEST(LoadOnePicture, DeviceNIsColouredWithoutReadingPastTheSamples) {
    // Two, three and four colourants through the tint transform (here: the first two samples as
    // red and green); less than one row and a half of samples, the rest reads as 0.
    for (const int32_t n : {2, 3, 4}) {
        SCOPED_TRACE(n);
        PictureFile file;
        PictureDecodeFields b = Image(3, 3, 8, 1);
        b.readcolorspace = true;
        // Indexed directly by the number of colourants; the two empty strings only fill places 0
        // and 1.
        const std::string names[] = {"", "", "[/A /B]", "[/A /B /C]", "[/A /B /C /D]"};
        b.colorspacepos = file.Add("[/DeviceN " + names[n] + " /DeviceRGB 9 0 R] ");
        Bytes samples;
        for (const uint8_t first : {255, 0, 51}) {
            samples.push_back(first);
            samples.push_back(first == 0 ? 255 : 0);
            for (int32_t k = 2; k < n; ++k) samples.push_back(7);
        }
        // Lengthens the one full row of 3 x n samples by n / 2 zeros, so the data ends inside the
        // first pixel of the second row: for n = 4 that is 14 of the 36 samples the picture needs.
        // Pixel (2, 2) has none and must come out black.
        samples.resize(static_cast<size_t>(3 * n + n / 2));
        file.AddStream(b, samples);
        LoadOnePicture(b, file.Context([n](int32_t inputs, const float (&in)[4], float (&out)[4]) {
            EXPECT_EQ(inputs, n);
            out[0] = in[0], out[1] = in[1], out[2] = 0;
            return 3;
        }));
        EXPECT_EQ(b.FarbMODE, n);
        ASSERT_NE(b.di.poi, nullptr);
        ASSERT_EQ(DibBitCount(b.di), 24);
        EXPECT_EQ(Rgb(b.di, 0, 0), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(Rgb(b.di, 1, 0), (std::array<int, 3>{0, 255, 0}));
        EXPECT_EQ(Rgb(b.di, 2, 0), (std::array<int, 3>{51, 0, 0}));
        EXPECT_EQ(Rgb(b.di, 2, 2), (std::array<int, 3>{0, 0, 0}));
    }
}

TEST(LoadOnePicture, FormsAreWrappedWithMatrixAndClipGroupsToo) {
    const std::string content = "0 0 m 5 5 l S";
    for (bool group : {false, true}) {
        PictureFile file;
        PictureDecodeFields b;
        b.isform = true;
        // Both flags are set on purpose: a form that is also marked as an image must still end up
        // as content in formpoi, with no bitmap made.
        b.isimage = true;
        b.isgroupobject = group;
        b.matrix = {2, 0, 0, 2, 10, 20};
        b.bbox = {0, 0, 100, 50};
        b.filters = {"/FlateDecode"};
        b.filterssetted = true;
        b.filter = kImageFilterFlate;
        file.AddStream(b, Deflate(Bytes(content.begin(), content.end())));
        LoadOnePicture(b, file.Context());
        const std::string got(b.formpoi.begin(), b.formpoi.end());
        // The wrapper saves the state, applies the matrix and clips to the box before the content,
        // and restores the state after it, so that neither reaches what is drawn later. A group
        // object gets the same text.
        EXPECT_EQ(got, "q 2 0 0 2 10 20 cm\r0 0 100 50 re W* n\r" + content + "\rQ\r");
        EXPECT_EQ(b.formlen, static_cast<int32_t>(got.size()));
        EXPECT_EQ(b.di.poi, nullptr);
    }
}

TEST(LoadOnePicture, FormFiltersAreAppliedOnceEach) {
    const std::string content = "1 0 0 RG 0 0 m 5 5 l S";
    struct Case {
        std::vector<std::string> filters;
        int32_t filter;
        Bytes data;
    };
    // A length byte L copies L + 1 bytes, hence the size less one: the 22 characters are announced
    // by 21. One literal run holds at most 128 bytes, so longer content would need several.
    Bytes rl = {static_cast<uint8_t>(content.size() - 1)};
    rl.insert(rl.end(), content.begin(), content.end());
    rl.push_back(128);
    std::string hex = Hex(Bytes(content.begin(), content.end()));
    for (const Case& c : {Case{{"/RunLengthDecode"}, kImageFilterRunLength, rl},
                          Case{{"/ASCIIHexDecode"}, kImageFilterNone, Bytes(hex.begin(), hex.end())}}) {
        PictureFile file;
        PictureDecodeFields b;
        b.isform = true;
        b.filters = c.filters;
        b.filterssetted = true;
        // The run-length case names its filter both in the list and here, the hex case only in the
        // list. Decoding once for each mention would ruin the content in the first case.
        b.filter = c.filter;
        file.AddStream(b, c.data);
        LoadOnePicture(b, file.Context());
        // The content once decoded, inside the wrapper of an identity matrix and an empty box.
        EXPECT_EQ(std::string(b.formpoi.begin(), b.formpoi.end()), "q 1 0 0 1 0 0 cm\r0 0 0 0 re W* n\r" + content + "\rQ\r")
            << c.filters[0];
    }
}

TEST(LoadOnePicture, DamagedStreamsGiveNoPictureAndNoCrash) {
    for (int32_t filter : {kImageFilterDCT, kImageFilterJPX, kImageFilterJBIG2, kImageFilterCCITT, kImageFilterFlate,
                           kImageFilterLZW, kImageFilterNone}) {
        for (int32_t k : {-1, 0, 2}) {
            PictureFile file;
            PictureDecodeFields b = Image(37, 23, filter == kImageFilterCCITT || filter == kImageFilterJBIG2 ? 1 : 8, 3);
            b.filter = filter;
            b.CCITTkparam = k;
            b.len = 1 << 20;  // more than the file holds
            // Written by hand and not with AddStream, which would set the true length and add an
            // endstream. Here the data simply ends with the file, far short of the stated length.
            b.pos2 = file.Add("stream\n");
            file.Add(Bytes{0xFF, 0xD8, 0x00, 0x01, 0x02, 0x80, 0x13, 0x00, 0x4F, 0xFF, 0x51, 0x97, 0x4A});
            LoadOnePicture(b, file.Context());
            if (b.di.poi != nullptr) {
                EXPECT_GT(DibWidth(b.di), 0);
            }
        }
    }
}

// Sizes whose products overflow 32 bits, or that no memory holds, give no picture and leave
// the record usable; the small data is never read past.
TEST(LoadOnePicture, SizesBeyondMemoryGiveNoPicture) {
    constexpr int32_t kMax = 0x7FFFFFFF;
    // The product 65536 x 65536 is 2 to the power of 32, which wraps to 0 in 32 bits and would
    // look like a tiny picture. The sizes with kMax on one side only strain the width or the
    // height alone, and -5 stands for a negative width.
    const std::pair<int32_t, int32_t> sizes[] = {{kMax, kMax}, {kMax, 1}, {1, kMax}, {65536, 65536}, {-5, 10}};
    for (auto [w, h] : sizes) {
        for (int32_t filter : {kImageFilterNone, kImageFilterFlate}) {
            for (int32_t bpp : {1, 8, 16}) {
                PictureFile file;
                PictureDecodeFields b = Image(w, h, bpp, bpp == 1 ? 1 : 3);
                b.filter = filter;
                // The 64 bytes are far too few for any of these sizes. They are no valid zlib
                // stream either, so the Flate cases start from data that cannot be inflated.
                file.AddStream(b, Bytes(64, 0x55));
                LoadOnePicture(b, file.Context());
                EXPECT_EQ(b.di.poi, nullptr) << w << "x" << h << " bpp " << bpp << " filter " << filter;
            }
        }
    }
}

}  // namespace
}  // namespace halvora
