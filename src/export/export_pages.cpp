#include "export/export_pages.h"

#include "edit/objects/page_rotation.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/font_cursor_kept.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/page_content.h"
#include "platform/resident_pages.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace halvora {

namespace {

TPageRec* PageAt(DocumentState& doc, int32_t page) {
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return nullptr;
    return doc.pages.GetObject(static_cast<uint32_t>(page - 1));
}

}  // namespace

void TurnRotatedPage(DocumentState& doc, int32_t page) {
    TPageRec* rec = PageAt(doc, page);
    if (!rec || rec->rotate == 0) return;
    PageRotatePhysical(doc, page, static_cast<float>(-rec->rotate), false);
    rec = PageAt(doc, page);
    rec->rotate = 0;
    rec->interpreted = false;
}

bool InterpretPageAfresh(DocumentState& doc, int32_t page, const RecordSink& sink) {
    deinterpretall(doc);
    TPageRec* rec = PageAt(doc, page);
    if (!rec || !LoadPageContent(doc, *rec)) return false;
    // The interpreter may change the bytes it reads (forms split in). Content as the file gives it
    // is handed over whole and decoded again on the page's next use, as after an export; changed
    // content stays with the page and the interpreter reads a copy.
    int32_t length = rec->contentlen;
    std::vector<uint8_t> content = std::move(rec->content);
    ReleasePageContent(doc, *rec);
    if (rec->loaded) rec->content = content;
    const bool changed = rec->contentchanged;
    const bool undo = doc.interp.donotsaveundointerpret;
    doc.interp.donotsaveundointerpret = true;
    if (sink) {
        // The sink reads records while the interpreter runs: what it looks up leaves the
        // interpreter's current font as it was.
        InterPretPageInto(doc, content, length, page, [&](ttext& t) {
            const FontCursorKept kept(doc.fontrecords);
            return sink(t);
        });
    } else {
        InterPretPage(doc, content, length, page, false, false, nullptr, doc.texte, doc.Ltexte, false, false, 0, 0);
    }
    doc.interp.donotsaveundointerpret = undo;
    rec = PageAt(doc, page);
    rec->contentchanged = changed;
    // Not marked interpreted: the objects of a split copy must not stand for the page's own.
    rec->interpreted = false;
    return true;
}

void ReleasePageAfterExport(DocumentState& doc, int32_t page) {
    deinterpretall(doc);
    if (TPageRec* rec = PageAt(doc, page)) ReleasePageContent(doc, *rec);
    // The file's pages read for the pages written (their content, resources and what fault-around
    // brought in) are given back too, once they may hold a few hundred kilobytes; the next pages
    // read again those they need.
    if (GiveBackFilePagesAfter(doc, page)) {
        const std::span<const uint8_t> file = doc.fb.FileBytes();
        DropResidentFilePages(file.data(), file.size());
    }
}

bool GiveBackFilePagesAfter(const DocumentState& doc, int32_t page) {
    const uint64_t pages = doc.pages.count;
    const uint64_t size = doc.fb.FileBytes().size();
    if (page < 1 || pages == 0 || size == 0 || static_cast<uint64_t>(page) >= pages) return true;
    // A page reads at least what one fault brings in around the bytes it reads.
    const uint64_t perpage = std::max<uint64_t>(size / pages, kFaultAroundBytes);
    const uint64_t interval = std::max<uint64_t>(1, kFileBytesHeldAtMost / perpage);
    return static_cast<uint64_t>(page) % interval == 0;
}

std::vector<bool> GlyphsOnPage(const ttext& t, const TPageBox& box) {
    if (!t.textobj) return {};
    const ttextobj& o = *t.textobj;
    const TMatrixx& m = o.matrix2;
    const TMatrixx& l = t.matrix0;
    const double left = std::min(box.x1, box.x2), right = std::max(box.x1, box.x2);
    const double bottom = std::min(box.y1, box.y2), top = std::max(box.y1, box.y2);
    const double scale = o.hscaling / 100;
    // The base line's start: the rise and offset along the text matrix from the run's y.
    const double y = (l[2] * o.textrise + o.xoffset) * m[1] + l[3] * o.textrise * m[3] + m[5];
    std::vector<bool> on(o.codetext.size(), true);
    double advance = 0;
    for (size_t i = 0; i < on.size(); ++i) {
        const double w = i < o.wids.size() ? o.wids[i] : 0;
        const double a = i < o.adds.size() ? o.adds[i] : 0;
        const double x0 = t.xp + advance * scale * m[0], y0 = y + advance * scale * m[1];
        const double dx = w * scale * m[0], dy = w * scale * m[1];
        // Off when it ends before the left edge, starts past the right one, lies below the bottom
        // or ends above the top.
        if (std::isfinite(x0 + y0 + dx + dy)) on[i] = !(x0 + dx < left || x0 > right || y0 + dy > top || y0 < bottom);
        advance += w + a;
    }
    return on;
}

void ShowPageProgress(DocumentState& doc, int32_t page, int32_t count) {
    if (count <= 0) return;
    doc.services().progress.step(static_cast<int>(static_cast<int64_t>(page) * 100 / count));
    doc.services().progress.label(FromUtf8(std::to_string(page) + " / " + std::to_string(count)));
}

void ReportUnwritableFile(DocumentState& doc, const std::string& fname) {
    doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(fname));
}

}  // namespace halvora
