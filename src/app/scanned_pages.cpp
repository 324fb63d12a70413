// Scanned sheets, picture files and clipboard pictures as pages.
#include "app/scanned_pages.h"

#include "app/new_picture.h"
#include "document/cleanup.h"
#include "document/page_cycle.h"
#include "document/page_list.h"
#include "pdf/content/colour_command.h"
#include "edit/objects/transform_writers.h"
#include "edit/objects/view_geometry.h"
#include "model/modified_state.h"
#include "foundation/temp_files.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/resources/xobject_directory.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_open.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <utility>

namespace halvora {

namespace {

// A one-page file with an empty page of the given box, to be merged in as the new page.
std::string EmptyPagePdf(const TPageBox& box) {
    const auto n = [](float v) { return std::to_string(static_cast<int64_t>(std::lround(v))); };
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [" + n(box.x1) + " " + n(box.y1) + " " + n(box.x2) + " " + n(box.y2) +
            "] /Contents 4 0 R /Resources << >> >>",
        "<< /Length 0 >>\nstream\n\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < 4; ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    char row[32];
    for (size_t o : offsets) {
        std::snprintf(row, sizeof row, "%010zu 00000 n \n", o);
        pdf += row;
    }
    pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Appends an empty page of the box at the end; a document without pages is the empty page.
bool AppendEmptyPage(DocumentState& doc, const TPageBox& box) {
    TempFile file("emptypage", ".pdf");
    if (file.name().empty()) return false;
    {
        std::ofstream out(file.name(), std::ios::binary | std::ios::trunc);
        out << EmptyPagePdf(box);
        if (!out) return false;
    }
    const auto before = doc.pages.count;
    if (before == 0) {
        // The new document is untitled: its first save asks for a name.
        if (!openthePDFnow(doc, file.name()) || doc.pages.count != 1) return false;
        doc.opening.afilename.clear();
        return true;
    }
    return MergeCycle(doc, {file.name()}) && doc.pages.count == before + 1;
}

}  // namespace

PictureRect FitPictureInBox(int32_t w, int32_t h, float left, float bottom, float right, float top) {
    PictureRect r;
    if (w <= 0 || h <= 0) return r;
    const double W = w, H = h;
    r.left = left;
    if (H * right / W > top) {  // relatively taller: the full height
        r.right = static_cast<float>(W * top / H + left);
        r.bottom = bottom;
        r.top = bottom + top;
    } else {
        r.right = right + left;
        r.top = top;
        r.bottom = static_cast<float>(top - H * right / W);
    }
    return r;
}

bool UseScannedDib(DocumentState& doc, dib picture, bool addPages) {
    if (picture.poi == nullptr) return false;
    const auto count = static_cast<int32_t>(doc.pages.count);
    const auto a = static_cast<int32_t>(std::nearbyint(static_cast<double>(doc.view.pageed)));
    if (a < 1 || a > count) addPages = true;
    const TPageBox box = count > 0 && a >= 1 && a <= count ? doc.pages[static_cast<size_t>(a - 1)].pagebox : kA4PageBox;
    if (!AppendEmptyPage(doc, box)) return false;
    const auto last = static_cast<int32_t>(doc.pages.count);
    doc.view.pageed = last;
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    const uint32_t index = AddPictureRecordFor(doc, std::move(picture), doc.program.lastfilename, std::nullopt);
    const TPageBox& page = doc.pages[static_cast<size_t>(last - 1)].pagebox;
    const PictureRect r = FitPictureInBox(w, h, page.x1, page.y1, page.x2, page.y2);
    NewPicture p;
    p.picleft = r.left;
    p.picright = r.right;
    p.picbottom = r.bottom;
    p.pictop = r.top;
    p.name = ToUtf8(doc.pictures.bilder[index].toincludename);
    const bool placed = AddNewPic(doc, p);
    deinterpretall(doc);
    if (!addPages && last > 1) {
        MoveLastPages(doc, 1, a);
        doc.view.pageed = a;
        deinterpretall(doc);
    }
    return placed;
}

std::vector<std::string> ImportPicturesExecute(DocumentState& doc, const std::vector<std::string>& files) {
    std::vector<std::string> failed;
    for (const std::string& file : files) {
        dib picture;
        OpenDibWithProgress(picture, file, kOpenByContent, doc.services().progress);
        if (picture.poi == nullptr) {
            doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(27) + FromUtf8(file));
            failed.push_back(file);
            continue;
        }
        DIBCheckDepth16(picture);
        UseScannedDib(doc, std::move(picture), true);
    }
    return failed;
}

dib ClipboardPicture(std::span<const uint8_t> bmp) {
    dib picture;
    // Only a BMP: the clipboard's bytes are never given to another reader by their content.
    if (bmp.size() < 2 || bmp[0] != 'B' || bmp[1] != 'M') return picture;
    OpenDibFromMemory(picture, bmp, kOpenByContent);
    DIBCheckDepth16(picture);
    return picture;
}

PictureRect PastedPictureSquare(double zoom, double dpi, int32_t paintboxheight) {
    const double z = zoom > 0 ? zoom : 100, d = dpi > 0 ? dpi : 96;
    PictureRect r;
    r.left = static_cast<float>(10 * 100 / z * 72 / d);
    r.top = static_cast<float>((paintboxheight / 2 - 1 - 10) * 100 / z * 72 / d);
    r.right = r.left + 432;
    r.bottom = r.top + 432;
    // Ordered so that left <= right and bottom <= top.
    if (r.bottom > r.top) std::swap(r.bottom, r.top);
    return r;
}

bool InsertDibIntoPDF(DocumentState& doc, dib picture, double zoom, double dpi, int32_t paintboxheight) {
    if (picture.poi == nullptr) return false;
    if (doc.pages.count == 0 && (!AppendEmptyPage(doc, kA4PageBox) || doc.pages.count == 0)) return false;
    if (DibBitCount(picture) == 32 || DibBitCount(picture) == 16) DepthUpTo(picture, 24);
    double current = std::nearbyint(doc.view.pageed);
    if (!(current >= 1 && current <= static_cast<double>(doc.pages.count))) current = 1;
    doc.view.pageed = current;
    const TPageRec& page = doc.pages[static_cast<size_t>(current) - 1];
    int32_t rotation = page.rotate;
    if (rotation < -180) rotation += 360;
    if (rotation > 180) rotation -= 360;
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    PictureRect r = PastedPictureSquare(zoom, dpi, paintboxheight);
    // The aspect ratio kept inside the square.
    if (w > 0 && h > 0) {
        const double dy = r.top - r.bottom, t = (r.right - r.left) * static_cast<double>(h) / w;
        if (dy >= t)
            r.top = static_cast<float>(r.bottom + t);
        else
            r.right = static_cast<float>(r.left + dy * w / h);
    }
    const uint32_t index = AddPictureRecordFor(doc, std::move(picture), doc.program.lastfilename, std::nullopt);
    NewPicture p;
    p.picleft = r.left + page.pagebox.x1;
    p.picright = r.right + page.pagebox.x1;
    p.picbottom = r.bottom + page.pagebox.y1;
    p.pictop = r.top + page.pagebox.y1;
    p.angledeg = static_cast<float>(rotation);
    p.name = ToUtf8(doc.pictures.bilder[index].toincludename);
    const bool placed = AddNewPic(doc, p);
    deinterpretall(doc);
    return placed;
}

std::optional<CentreMove> CentreOfDarkArea(const dib& picture, int32_t threshold, bool ignoreThin, bool noVertical,
                                           int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t pageWidth,
                                           int32_t pageHeight) {
    if (picture.poi == nullptr || DibBitCount(picture) != 24) return std::nullopt;
    const int32_t W = DibWidth(picture), H = DibHeight(picture);
    int32_t lowRow = H, highRow = -1, lowCol = W, highCol = -1;
    for (int32_t x = 0; x < W; ++x) {
        int32_t dark = 0;
        for (int32_t row = 0; row < H; ++row) {  // memory order: row 0 is the bottom row
            const uint8_t* p = picture.poi + static_cast<size_t>(row) * static_cast<size_t>(picture.bytew) + 3 * static_cast<size_t>(x);
            if ((30 * p[2] + 59 * p[1] + 11 * p[0]) / 100 >= threshold) continue;
            ++dark;
            lowRow = std::min(lowRow, row);
            highRow = std::max(highRow, row);
        }
        if (dark > 0 && (!ignoreThin || dark > H / 20)) {
            lowCol = std::min(lowCol, x);
            highCol = std::max(highCol, x);
        }
    }
    if (highRow < 0 || highCol < 0) return std::nullopt;
    const int64_t left = x0 + int64_t{x1 - x0} * lowCol / W, right = x0 + int64_t{x1 - x0} * highCol / W;
    const int64_t ya = y1 + int64_t{y0 - y1} * lowRow / H, yb = y1 + int64_t{y0 - y1} * highRow / H;
    const int64_t cx = left + (right - left) / 2, cy = ya + (yb - ya) / 2;
    CentreMove move;
    move.right = static_cast<int32_t>(pageWidth / 2 - cx);
    move.down = noVertical ? 0 : static_cast<int32_t>(pageHeight / 2 - cy);
    return move;
}

namespace {

// The first picture object of page p whose picture has pixels (loaded on demand).
std::optional<size_t> FirstPictureWithPixels(DocumentState& doc, int32_t p) {
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != p || t.objtyp != kObjPicture || t.bildnr < 0 ||
            static_cast<uint32_t>(t.bildnr) >= doc.pictures.bilder.count)
            continue;
        TBild& b = doc.pictures.bilder[static_cast<size_t>(t.bildnr)];
        if (b.isform) continue;
        if (b.di.poi == nullptr) {
            try {
                LoadOnePicture(doc, b);
            } catch (...) {
            }
        }
        if (b.di.poi != nullptr) return i;
    }
    return std::nullopt;
}

}  // namespace

int32_t CenterScannedBtnExecute(DocumentState& doc, const CentreOptions& options) {
    const int32_t threshold = std::clamp(options.percent, 1, 99) * 255 / 100;
    int32_t moved = 0;
    const auto count = static_cast<int32_t>(doc.pages.count);
    for (int32_t p = 1; p <= count && !doc.services().progress.cancelled(); ++p) {
        doc.services().progress.step(p * 100 / count);
        if (!InterpretForSelection(doc, p)) continue;
        const std::optional<size_t> index = FirstPictureWithPixels(doc, p);
        if (!index) continue;
        const ttext& t = doc.texte[*index];
        dib copy = MakeDIBCopy(doc.pictures.bilder[static_cast<size_t>(t.bildnr)].di);
        DepthUpTo(copy, 24);
        // The picture's unit square on the page, in view pixels (y downwards).
        const ViewGeometry v = PageViewOf(doc, p);
        const TMatrixx& m = t.matrix0;
        int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
        static constexpr std::array<std::pair<float, float>, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
        for (const auto& [ux, uy] : kCorners) {
            const int32_t vx = ViewX(v, m[0] * ux + m[2] * uy + m[4]), vy = ViewY(v, m[1] * ux + m[3] * uy + m[5]);
            x0 = std::min(x0, vx), x1 = std::max(x1, vx), y0 = std::min(y0, vy), y1 = std::max(y1, vy);
        }
        const std::optional<CentreMove> move =
            CentreOfDarkArea(copy, threshold, options.ignoreThin, options.noVertical, x0, x1, y0, y1, v.width, v.height);
        if (!move || (move->right == 0 && move->down == 0)) continue;
        DragFields f;
        f.dragdibnr = static_cast<int32_t>(*index) + 1;
        f.dragpicstartpos = t.streampos;
        f.dragpicendpos = t.streamend + 2;
        f.dragpicstartx = move->right;
        f.dragpicstarty = move->down;
        f.dragpiczoom = 1;
        if (SetPicBlockDragNow(doc, f, true)) ++moved;
    }
    doc.services().progress.step(0);
    deinterpretall(doc);
    if (moved > 0) SetStateToModified(doc);
    return moved;
}

}  // namespace halvora
