// Open, change, save and count for the rewrite test program.
#include "rewrite_steps.h"

#include "pdf/content/content_splice.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/inline_image_rewrite.h"
#include "pdf/writer/page_regeneration.h"
#include "platform/headless_services.h"

#include <algorithm>
#include <vector>

namespace rewritesteps {

using namespace halvora;

namespace {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

// Marks every decoded picture to be written anew in `mode`; the object numbers of those that do
// not decode, which the save keeps as loaded.
std::vector<int32_t> MarkPictures(DocumentState& doc, int32_t mode) {
    std::vector<int32_t> kept;
    for (TBild& b : doc.pictures.bilder) {
        if (!b.isimage || b.isform) continue;
        if (b.di.poi == nullptr) LoadOnePicture(doc, b);
        if (b.di.poi == nullptr) {
            kept.push_back(b.obj);
            continue;
        }
        b.compressmode = mode;
        b.changed = true;
    }
    return kept;
}

// Writes every inline image of every page anew, the last of a page first so that the offsets of
// the others stay; the number written.
int32_t RewriteInlineImages(DocumentState& doc) {
    int32_t written = 0;
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        if (PageToEdit(doc, static_cast<int32_t>(p) + 1, false) == nullptr) continue;
        InterpretPageAgain(doc, static_cast<int32_t>(p));
        std::vector<const ttext*> inlines;
        for (const ttext& t : doc.texte) {
            if (t.page == static_cast<int32_t>(p) + 1 && t.objtyp == kObjPicture && t.bildnr == -1)
                inlines.push_back(&t);
        }
        std::sort(inlines.begin(), inlines.end(), [](const ttext* a, const ttext* b) { return a->streampos > b->streampos; });
        for (const ttext* t : inlines) written += WriteInlineImageNew(doc, *t);
        if (!inlines.empty()) InterpretPageAgain(doc, static_cast<int32_t>(p));
    }
    return written;
}

// Pictures the save wrote anew: changed ones that stayed marked (masks are kept as loaded).
int32_t CountRewritten(const DocumentState& doc) {
    int32_t n = 0;
    for (const TBild& b : doc.pictures.bilder) n += b.changed && !b.toinclude;
    return n;
}

}  // namespace

Result Run(const Request& req) {
    HeadlessServices hs;
    hs.prompter = PresetPrompter(req.passwords);
    DocumentState doc(hs.services());
    Result r;
    if (!openthePDFnow(doc, req.in)) {
        r.reason = "cannot open " + req.in;
        return r;
    }
    std::vector<TNotWritten> notwritten;
    int32_t inlines = 0;
    if (req.inlines) inlines = RewriteInlineImages(doc);
    if (req.repair) notwritten = RepaitFileActionExecute(doc);
    std::vector<int32_t> kept;
    if (req.picturemode >= 0) kept = MarkPictures(doc, req.picturemode);
    const bool saved = SavePDFNEW(doc, req.out) == 1;
    const int32_t pictures = req.picturemode >= 0 ? CountRewritten(doc) : 0;
    std::string list;
    for (const TNotWritten& n : notwritten) {
        if (!list.empty()) list += ", ";
        list += "{\"page\": " + std::to_string(n.page) + ", \"object\": " + std::to_string(n.object) +
                ", \"why\": " + JsonString(n.why) + "}";
    }
    std::string keptlist;
    for (const int32_t obj : kept) keptlist += (keptlist.empty() ? "" : ", ") + std::to_string(obj);
    r.json = "{\"pages\": " + std::to_string(doc.pages.count) + ", \"pictures\": " + std::to_string(pictures) +
             ", \"inline\": " + std::to_string(inlines) + ", \"not_written\": [" + list + "], \"kept\": [" + keptlist +
             "]}\n";
    r.status = saved ? 0 : 1;
    if (!saved) r.reason = "cannot save " + req.out;
    return r;
}

}  // namespace rewritesteps
