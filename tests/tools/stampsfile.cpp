// The stamps file through the program's reader and writer:
//   stampsfile read FILE       prints {"stamps": [...]} (exit 1 and a message for a damaged file)
//   stampsfile copy IN OUT     loads IN and saves it as OUT
// Colours are printed as stored (Windows colour values, 0x00BBGGRR), the palette as [r, g, b]
// entries and the rows as the SHA-256 of their bytes in file order.
#include "app/stamps_file.h"
#include "probe_sections.h"
#include "sha256_hex.h"

#include "foundation/utf.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace {

using namespace halvora;
using probe::JsonNumber;
using probe::JsonString;

// Swaps the red and blue bytes and drops the top one: 0xFF8000 becomes 0x0080FF. Applied twice it
// gives the colour back.
uint32_t WindowsColour(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

std::string Json(const TStamp& s) {
    const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    std::string palette = "[", rows;
    int32_t bits = 0;
    if (s.picture.pmi && s.picture.poi) {
        const BITMAPINFOHEADER& h = s.picture.pmi->bmiHeader;
        bits = h.biBitCount;
        // Depths up to 8 bits have 1 << bits entries, 2 for 1 bit and 256 for 8, and bmiColors
        // must hold that many. For 24 bits the loop does not start and the palette prints as [].
        for (int32_t i = 0; bits <= 8 && i < (1 << bits); ++i) {
            const RGBQUAD& q = s.picture.pmi->bmiColors[static_cast<size_t>(i)];
            palette += (i ? ", [" : "[") + std::to_string(q.rgbRed) + ", " + std::to_string(q.rgbGreen) + ", " +
                       std::to_string(q.rgbBlue) + "]";
        }
        // bytew is the length of a stored row, so the hash covers bytew * biHeight bytes; the
        // height must not be negative, as it is converted to size_t. Without a picture the hash
        // stays an empty string.
        rows = testing::Sha256Hex(std::span(s.picture.poi, static_cast<size_t>(s.picture.bytew) * h.biHeight));
    }
    palette += "]";
    // The bitmap's size in pixels, printed apart from the stamp's own width and height; 0 by 0
    // when there is no picture.
    const int32_t width = s.picture.pmi ? s.picture.pmi->bmiHeader.biWidth : 0;
    const int32_t height = s.picture.pmi ? s.picture.pmi->bmiHeader.biHeight : 0;
    return "{\"text\": " + JsonString(ToUtf8(s.text)) + ", \"istext\": " + flag(s.istextstamp) +
           ", \"adddate\": " + flag(s.adddate) + ", \"allpages\": " + flag(s.allpages) +
           ", \"transparent\": " + flag(s.transparent) + ", \"width\": " + JsonNumber(s.width) +
           ", \"height\": " + JsonNumber(s.height) + ", \"fontsize\": " + JsonNumber(s.fontsize) +
           ", \"angle\": " + JsonNumber(s.angle) + ", \"tolerance\": " + std::to_string(s.tolerance) +
           ", \"transcolor\": " + std::to_string(WindowsColour(s.transparentcolour)) +
           ", \"textcolor\": " + std::to_string(WindowsColour(s.textcolour)) + ", \"bits\": " + std::to_string(bits) +
           ", \"pixels\": [" + std::to_string(width) + ", " + std::to_string(height) + "]" +
           ", \"palette\": " + palette + ", \"rows_sha256\": " + JsonString(rows) + "}";
}

// Reads the whole file before parsing. Messages go to stderr, which leaves stdout to the JSON; on
// a parse error c has already been overwritten and must not be used.
bool Load(const char* path, StampsFileContents& c) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "stampsfile: cannot open %s\n", path);
        return false;
    }
    c = ParseStampsFile(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    if (!c.error.empty()) {
        std::fprintf(stderr, "stampsfile: %s: %s\n", path, c.error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    StampsFileContents c;
    if (command == "read" && argc == 3) {
        if (!Load(argv[2], c)) return 1;
        std::string out = "{\"stamps\": [";
        for (size_t i = 0; i < c.stamps.size(); ++i) out += (i ? ", " : "") + Json(c.stamps[i]);
        std::printf("%s]}\n", out.c_str());
        return 0;
    }
    if (command == "copy" && argc == 4) {
        if (!Load(argv[2], c)) return 1;
        // The copy is built from the parsed stamps, not from the input's bytes, so comparing IN
        // with OUT tests reader and writer together.
        const std::string bytes = StampsFileBytes(c.stamps);
        std::ofstream out(argv[3], std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check because buffered bytes may reach the disk just now; a full disk
        // would otherwise go unnoticed. A failed open is caught here as well.
        out.close();
        if (!out) {
            std::fprintf(stderr, "stampsfile: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    std::fputs("usage: stampsfile read FILE | stampsfile copy IN OUT\n", stderr);
    return 2;
}
