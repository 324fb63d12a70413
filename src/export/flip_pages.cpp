/*
 * Builds a flip-page web site from a page range: an HTML page filled from a template, navigation
 * pictures, and two JPEG pictures for each page that renders. The HTML and the navigation pictures
 * are written first; then each page is rendered into one picture that is shaded, saved, given its
 * turned corner and saved again, so the second file carries the shading too. The pixel helpers
 * change that picture in place and take the output page number, whose parity tells which side is
 * the binding. A file that cannot be written ends the run with a message, and the files already
 * written stay.
 */
#include "export/flip_pages.h"

#include "model/document_state.h"
#include "export/page_interpretation.h"
#include "foundation/atomic_file.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>

namespace halvora {

namespace {

constexpr std::string_view kPlaceholder = "%%ANZPAGES%%";

int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

bool ReadFile(const std::filesystem::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return !in.bad();
}

// Copies a navigation picture and gives the copy the source's access and write times; a
// missing source is skipped.
bool CopyFileKeepTime(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::string bytes;
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0 || !ReadFile(source, bytes)) return true;
    if (!WriteFileAtomically(target, bytes)) return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, target.c_str(), times, 0);
    return true;
}

void ForEachPixel(dib& picture, const auto& change) {
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = picture.TopRow(y);
        for (int32_t x = 0; x < w; ++x) change(x, y, w, h, row + 3 * x);
    }
}

}  // namespace

int32_t FlipBookPages(int32_t count) { return count % 2 ? count + 1 : count; }

std::string FillFlipTemplate(std::string_view html, int32_t n) {
    // The covers count too: n = 6 gives 7 / 2 + 1 = 4 double pages, which hold the pictures 0 to
    // 7.
    const std::string number = std::to_string((n + 1) / 2 + 1);
    std::string out;
    out.reserve(html.size());
    for (size_t at = 0;;) {
        const size_t hit = html.find(kPlaceholder, at);
        out.append(html.substr(at, hit == std::string_view::npos ? std::string_view::npos : hit - at));
        if (hit == std::string_view::npos) break;
        out += number;
        at = hit + kPlaceholder.size();
    }
    return out;
}

uint8_t BlendWithGrey(int32_t c, int32_t g) {
    // The weights are per cent: c = 255 with g = 70 gives 178.5 + 38.4, rounded to 217.
    return static_cast<uint8_t>(std::clamp(Round(g * c / 100.0 + (100 - g) * 128 / 100.0), 0, 255));
}

int32_t EdgeWeight(int32_t e, int32_t x, int32_t y, int32_t width, int32_t height) {
    int32_t g = 0;
    // Odd pages have their binding on the left, where the weight rises by 1 a pixel; even pages
    // mirror this. The outer side rises by 5 a pixel, and the top and bottom limits below can only
    // lower the result, so a corner takes the darker of its two edges.
    if (e % 2) {
        g = x > width - 10 ? 5 * (width - 1 - x) : x;
    } else {
        g = x < 9 ? 5 * x : width - 1 - x;
    }
    if (y < 10 && g > 5 * y) g = 5 * y;
    if (y > height - 11 && g > 5 * (height - 1 - y)) g = 5 * (height - 1 - y);
    return g;
}

void ShadeEdges(dib& picture, int32_t e) {
    ForEachPixel(picture, [e](int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* p) {
        // With the 50 added, a pixel 20 from the binding gets 70, and from 50 pixels on the weight
        // reaches 100 and the pixel is left as it is.
        const int32_t g = std::min(EdgeWeight(e, x, y, w, h) + 50, 100);
        if (g >= 100) return;
        for (int i = 0; i < 3; ++i) p[i] = BlendWithGrey(p[i], g);
    });
}

void TurnCorner(dib& picture, int32_t e) {
    const double s = std::sin(std::numbers::pi / 4), c = std::cos(std::numbers::pi / 4);
    ForEachPixel(picture, [&](int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* p) {
        const bool inCorner = y >= h - 80 && (e % 2 ? x >= w - 80 : x <= 80);
        if (!inCorner) return;
        const int32_t dx = e % 2 ? std::abs(w - x) : std::abs(x);
        const int32_t dy = std::abs(h - y);
        // The distance from the page corner along the diagonal: dx = dy = 50 gives 70.7, rounded
        // to 71, so equal weights lie on slanting lines.
        int32_t g = Round(s * dx + c * dy);
        // Both sides of the band from 60 to 100 become plain white. The page's own content in the
        // corner square is replaced altogether, since the blend below starts from 255 and not from
        // the pixel.
        if (g < 60 || g > 100) g = 100;
        const uint8_t v = BlendWithGrey(255, g);
        p[0] = p[1] = p[2] = v;
    });
}

void FillWhite(dib& picture) {
    if (!picture.poi) return;
    // The size is multiplied as size_t, so that a large picture does not overflow 32 bits.
    std::memset(picture.poi, 255, static_cast<size_t>(DibByteWidth(picture)) * static_cast<size_t>(DibHeight(picture)));
}

FlipPagesResult BuildFlipPages(DocumentState& doc, const std::filesystem::path& folder,
                               const std::filesystem::path& programfolder, const PagePictureOptions& options,
                               double screendpi, const PageRenderer& render, DibSettings& settings) {
    FlipPagesResult result;
    if (doc.pages.count == 0) return result;
    // The result handed back lists the files written so far and keeps written false.
    auto notWritten = [&](const std::filesystem::path& file) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(file.string()));
        return result;
    };
    const std::filesystem::path templ = programfolder / "flippages.htm";
    std::string html;
    if (!ReadFile(templ, html)) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(123) + FromUtf8(templ.string()));
        return result;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    int32_t a = 0, b = 0;
    PictureRange(doc, options, a, b);
    if (a > b) return result;
    const int32_t n = FlipBookPages(b - a + 1);
    // The quality stays in the caller's settings after the return; a compression of 15 gives 85.
    settings.SetJPEGQual(static_cast<int32_t>(std::trunc(100 - options.compression)));
    const double zoom = PictureZoom(options.resolution, screendpi);

    const std::filesystem::path catalog = folder / "catalog.htm";
    if (!WriteFileAtomically(catalog, FillFlipTemplate(html, n))) return notWritten(catalog);
    result.files.push_back(catalog.string());
    for (const char* picture : kNavigationPictures) {
        if (!CopyFileKeepTime(programfolder / picture, folder / picture)) return notWritten(folder / picture);
        // A navigation picture missing from the program folder is no error, so the list takes only
        // those that are in the target folder.
        if (std::filesystem::exists(folder / picture)) result.files.push_back((folder / picture).string());
    }

    const int32_t jpeg = static_cast<int32_t>(DibFileType::Jpg);
    auto save = [&](const dib& picture, const std::string& stem, int32_t number) {
        const std::filesystem::path file = folder / (stem + std::to_string(number) + ".jpg");
        if (!SaveDib(picture, file.string(), jpeg, settings)) return false;
        result.files.push_back(file.string());
        return true;
    };
    Progress& progress = doc.services().progress;
    for (int32_t e = 1; e <= n; ++e) {
        if (progress.cancelled()) {
            result.cancelled = true;
            return result;
        }
        const int32_t f = a + e - 1;
        // An odd range ends in an extra page that renders the last page again, just to get a
        // picture of its size. Pages 3 to 5 give n = 4, and e = 4 gives f = 6, so source is 5.
        const int32_t source = f > b ? f - 1 : f;
        // This compares with the page number set in the previous round, so it has to come before
        // pageed is changed.
        if (ExportPageNumber(doc) != source) deinterpretall(doc);
        doc.view.pageed = source;
        progress.step(static_cast<int>(int64_t{e} * 100 / n));
        dib picture;
        if (!render(source, zoom, picture) || !picture.poi) continue;
        // Whitening comes before the shading, so that the extra page still gets its shaded edges.
        if (f > b) FillWhite(picture);
        ShadeEdges(picture, e);
        if (!save(picture, "catalogpage", e)) return notWritten(folder / ("catalogpage" + std::to_string(e) + ".jpg"));
        // The corner overwrites pixels, so the flat picture must have been saved by now.
        TurnCorner(picture, e);
        if (!save(picture, "catalogpageflip", e))
            return notWritten(folder / ("catalogpageflip" + std::to_string(e) + ".jpg"));
        if (e == 1) {
            // Both files of page 1 are saved, so its picture can be reused for the covers, which
            // thereby get the first page's size.
            FillWhite(picture);
            if (!save(picture, "catalogpage", 0) || !save(picture, "catalogpage", n + 1) ||
                !save(picture, "catalogpageflip", n + 1))
                return notWritten(folder / "catalogpage0.jpg");
        }
    }
    progress.step(0);
    result.written = true;
    return result;
}

}  // namespace halvora
