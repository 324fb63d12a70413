// The picture kinds of the exports program: pictures (type by TARGET's extension, --res DPI
// field value, default 150, --compression, --from/--to), clipboard (page --from at --res per
// cent zoom, written as PNG from the clipboard) and flip (TARGET a folder; the template from the
// program folder). The clipboard, and the page painter for text in the window system's fonts, need
// a GUI application; it runs on the offscreen platform, made when first needed.
#include "exports.h"
#include "offscreen_application.h"

#include "model/document_state.h"
#include "app/program_folder.h"
#include "export/flip_pages.h"
#include "export/page_pictures.h"
#include "render/page_clipboard.h"
#include "render/page_picture.h"
#include "render/window_fonts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <cstdlib>

namespace {

using namespace halvora;

constexpr double kScreenDpi = 96;

PageRenderer Painter(DocumentState& doc) {
    SetFontApplicationMaker(&testing::NeedOffscreenApplication);
    return [&doc](int32_t page, double zoom, dib& picture) {
        NullViewHost host;
        return PaintPageToDib(doc, host, page, zoom, kScreenDpi, picture);
    };
}

PagePictureOptions Options(const exports::Request& r, double resolution) {
    PagePictureOptions o;
    o.resolution = r.res.value_or(resolution);
    o.compression = r.compression.value_or(15);
    if (r.from || r.to) {
        o.allpages = false;
        o.frompage = r.from.value_or(1);
        o.topage = r.to.value_or(static_cast<int>(r.doc.pages.count));
    }
    return o;
}

int32_t FilterIndexOf(const std::string& target) {
    const size_t dot = target.rfind('.');
    if (dot == std::string::npos) return 0;
    std::string ext = target.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t i = 1; i <= 13; ++i)
        if (PictureExtension(i) == ext) return i;
    return 0;
}

bool RunPictures(exports::Request& r) {
    const int32_t type = FilterIndexOf(r.target);
    if (type == 0) return false;
    DibSettings settings;
    const PagePicturesResult result =
        ExportPagePictures(r.doc, r.target, type, Options(r, 150), kScreenDpi, Painter(r.doc), settings);
    r.files = result.files;
    return !result.files.empty() && result.failed == 0 && !result.cancelled;
}

bool RunClipboard(exports::Request& r) {
    testing::NeedOffscreenApplication();
    r.doc.view.pageed = r.from.value_or(1);
    r.doc.view.zoomed = r.res.value_or(100);
    NullViewHost host;
    if (!CopyPageToClipboard(r.doc, host, kScreenDpi)) return false;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull() || !image.save(QString::fromStdString(r.target), "PNG")) return false;
    r.files.push_back(r.target);
    return true;
}

bool RunFlip(exports::Request& r) {
    DibSettings settings;
    const FlipPagesResult result = BuildFlipPages(r.doc, r.target, ProgramFolder(), Options(r, 50), kScreenDpi,
                                                  Painter(r.doc), settings);
    r.files = result.files;
    return result.written;
}

const exports::Registration pictures{"pictures", RunPictures};
const exports::Registration clipboard{"clipboard", RunClipboard};
const exports::Registration flip{"flip", RunFlip};

}  // namespace
