// Test-support program: opens a PDF file through the program's own opening path, paints one page
// as printing would (turned by its /Rotate), with its annotations and form fields only when
// --annotations is given, and writes it as an 8-bit RGB PNG. Not installed.
//
//   render FILE --page N --dpi D --out OUT.png [--password P] [--annotations] [--hide-layer NAME]...
//
// --hide-layer switches the optional-content groups of that name off, as the "Layer" window does.
// The picture is the page box (crop box clipped to the media box), Round(width x D / 72) by
// Round(height x D / 72) pixels, exchanged for /Rotate 90 and 270. Errors: one line on stderr,
// exit 1, no output file (it is written under a temporary name in its folder, then renamed).
// Pages above 16 million pixels are painted in bands and streamed; HALVORA_RENDER_BAND_ROWS
// forces bands of that many rows.
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_document.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "render/page_painter.h"
#include "render/window_fonts.h"
#include "offscreen_application.h"
#include "tool_server.h"


#include <png.h>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace halvora;
namespace fs = std::filesystem;

constexpr int64_t kBandThreshold = 16'000'000;
constexpr int32_t kDefaultBandRows = 256;
constexpr int kMaxPaintCalls = 4;

int Fail(const std::string& message) {
    std::fprintf(stderr, "render: %s\n", message.c_str());
    return 1;
}

bool ParseNumber(std::string_view text, double& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

// Writes an 8-bit RGB PNG row by row to a temporary file beside the target, renamed on Commit.
class PngOut {
public:
    ~PngOut() {
        if (png_) png_destroy_write_struct(&png_, &info_);
        if (file_) std::fclose(file_);
        if (!temp_.empty()) std::remove(temp_.c_str());
    }

    bool Open(const std::string& target, int32_t width, int32_t height) {
        target_ = target;
        std::string pattern = target + ".XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) return false;
        temp_ = pattern;
        // mkstemp makes the file private; the picture gets the permissions of any new file.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        file_ = fdopen(fd, "wb");
        if (!file_) {
            close(fd);
            return false;
        }
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info_ = png_ ? png_create_info_struct(png_) : nullptr;
        if (!info_) return false;
        if (setjmp(png_jmpbuf(png_))) return false;
        png_init_io(png_, file_);
        // Fast settings: the picture is read back at once; pages of a billion pixels must not
        // spend minutes trying every row filter or searching for matches beyond the last pixel.
        png_set_compression_level(png_, 1);
        png_set_compression_strategy(png_, Z_RLE);
        png_set_filter(png_, 0, PNG_FILTER_SUB);
        png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png_, info_);
        row_.resize(static_cast<size_t>(width) * 3);
        return true;
    }

    // Rows of a 32-bit image (blue, green, red, alpha; opaque).
    bool Rows(const QImage& image) {
        if (setjmp(png_jmpbuf(png_))) return false;
        const int w = std::min<int>(image.width(), static_cast<int>(row_.size() / 3));
        for (int y = 0; y < image.height(); ++y) {
            const uint8_t* src = image.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                row_[3 * x] = src[4 * x + 2];
                row_[3 * x + 1] = src[4 * x + 1];
                row_[3 * x + 2] = src[4 * x];
            }
            png_write_row(png_, row_.data());
        }
        return true;
    }

    bool Commit() {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_write_end(png_, nullptr);
        png_destroy_write_struct(&png_, &info_);
        png_ = nullptr;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed || std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
        temp_.clear();
        return true;
    }

private:
    std::string target_, temp_;
    std::FILE* file_ = nullptr;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::vector<uint8_t> row_;
};

// Keeps the program's last message for the one error line instead of printing each.
class LastMessage final : public MessageSink {
public:
    void show(MessageKind, std::u16string_view text, std::u16string_view) override { last.assign(text); }
    std::u16string last;
};

// The upright window of the page that output rows [y0, y0 + rows) come from, in rotation state.
QRect BandWindow(int32_t state, int32_t w, int32_t h, int32_t y0, int32_t rows) {
    switch (state) {
        case 1: return QRect(w - y0 - rows, 0, rows, h);
        case 2: return QRect(y0, 0, rows, h);
        case 3: return QRect(0, h - y0 - rows, w, rows);
        default: return QRect(0, y0, w, rows);
    }
}

bool Paint(DocumentState& doc, ViewHost& host, PaintPageArgs args, TBitmapPart& bit) {
    PaintPageResult r;
    for (int k = 0; k < kMaxPaintCalls; ++k) {
        r = PaintPage(doc, host, args, bit);
        if (!r.paintagain) break;
    }
    return r.painted;
}

}  // namespace

constexpr char kUsage[] =
    "usage: render FILE --page N --dpi D --out OUT.png [--password P] [--annotations] [--hide-layer NAME]...";

int RunRender(int argc, char** argv) {
    std::string file, out, page, dpi;
    std::deque<std::string> passwords;
    bool annotations = false;
    std::vector<std::u16string> hidden;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--page" && more) {
            page = argv[++i];
        } else if (a == "--dpi" && more) {
            dpi = argv[++i];
        } else if (a == "--out" && more) {
            out = argv[++i];
        } else if (a == "--password" && more) {
            passwords.emplace_back(argv[++i]);
        } else if (a == "--annotations") {
            annotations = true;
        } else if (a == "--hide-layer" && more) {
            hidden.push_back(FromUtf8(argv[++i]));
        } else if (file.empty() && !a.starts_with("--")) {
            file = a;
        } else {
            return Fail(kUsage);
        }
    }
    if (file.empty() || out.empty() || page.empty() || dpi.empty())
        return Fail(kUsage);
    double pageNumber = 0, resolution = 0;
    if (!ParseNumber(dpi, resolution) || resolution < 1 || resolution > 2400)
        return Fail("resolution outside 1 to 2400: " + dpi);
    if (!ParseNumber(page, pageNumber) || pageNumber != std::trunc(pageNumber) || pageNumber < 1)
        return Fail("no such page: " + page);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Fail("cannot read " + file);

    // The application object of the window system is made only for a page whose text needs its
    // fonts: its platform and font database are most of what painting a plain page takes.
    SetFontApplicationMaker(&halvora::testing::NeedOffscreenApplication);

    HeadlessServices hs;
    hs.prompter = PresetPrompter(std::move(passwords));
    LastMessage messages;
    DocumentState doc(Services{messages, hs.progress, hs.prompter, hs.log});
    if (!openthePDFnow(doc, file) || doc.pages.count == 0) {
        std::string why;
        for (const char16_t c : messages.last) why += c < 0x80 && c >= 0x20 ? static_cast<char>(c) : ' ';
        return Fail("cannot open " + file + (why.empty() ? "" : ": " + why));
    }
    if (pageNumber > doc.pages.count) return Fail("no such page: " + page);
    for (TOCGEntry& g : doc.ocprops.ocgs) {
        if (g.name && std::find(hidden.begin(), hidden.end(), *g.name) != hidden.end()) g.visible = false;
    }
    const auto n = static_cast<int32_t>(pageNumber);

    const TPageRec& rec = doc.pages[static_cast<size_t>(n - 1)];
    const TPageBox box = PageBoxOf(rec);
    const double scale = resolution / 72.0;
    const int32_t w = PagePixels(box.x2 - box.x1, scale), h = PagePixels(box.y2 - box.y1, scale);
    const int32_t state = RotationState(rec.rotate);
    const bool turned = state == 1 || state == 2;
    const int32_t ow = turned ? h : w, oh = turned ? w : h;
    if (w <= 0 || h <= 0) return Fail("empty page box");

    // The tool ends right after painting, as the page exports do: the interpretation keeps no undo
    // state (a copy of the page and of every annotation record that nobody could go back to).
    doc.interp.donotsaveundointerpret = true;
    NullViewHost host;
    PaintPageArgs args;
    args.page = n;
    args.dpi = resolution;
    args.annotations = annotations;
    args.releasecontent = true;
    PngOut png;
    if (!png.Open(out, ow, oh)) return Fail("cannot write " + out);

    int32_t bandRows = 0;
    if (const char* forced = std::getenv("HALVORA_RENDER_BAND_ROWS")) bandRows = std::atoi(forced);
    if (bandRows <= 0 && int64_t{w} * h > kBandThreshold) bandRows = kDefaultBandRows;
    if (bandRows <= 0) {
        TBitmapPart bit;
        if (!Paint(doc, host, args, bit)) return Fail("cannot paint page " + page);
        if (!png.Rows(TurnForOutput(bit.image, state))) return Fail("cannot write " + out);
    } else {
        for (int32_t y0 = 0; y0 < oh; y0 += bandRows) {
            const int32_t rows = std::min(bandRows, oh - y0);
            args.window = BandWindow(state, w, h, y0, rows);
            TBitmapPart bit;
            if (!Paint(doc, host, args, bit)) return Fail("cannot paint page " + page);
            if (!png.Rows(TurnForOutput(bit.image, state))) return Fail("cannot write " + out);
        }
    }
    if (!png.Commit()) return Fail("cannot write " + out);
    return 0;
}

int main(int argc, char** argv) { return halvora::testing::ServeOrRun(argc, argv, RunRender); }
