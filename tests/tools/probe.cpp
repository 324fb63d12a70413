// Test-support program: opens a PDF file through the system's own opening path and prints
// what was read as one JSON object. Not part of the product.
//
//   probe FILE [--password P] [--objects [--split-forms]] [--text] [--fonts] [--pictures] [--annotations] [--no-annotations]
//         [--no-content]
//   {"result": 0, "version": "1.4", "pages": [{"media": [x1, y1, x2, y2], "crop": [...],
//    "rotate": 0, "content_length": N, "content_sha256": "..."}, ...]}
//
// "crop" is the page's crop box, or its media box when it has none; "version" is null when the
// header selects no version. Files the classic reader gives up on go through the pre-pass, which
// is handed the password when one is given; "result" is 0 when the document opened, else 1.
// --objects, --text, --fonts and --pictures add the sections of probe_sections.h (--text gives
// each page the fonts of its resources; --fonts lists every font record of the document).
// --annotations gives each page its "annotations" (probe_annotations.cpp); --no-annotations opens
// with the reading of annotations and form fields switched off (the records keep only where
// they are), so that a run times the opening without it.
// --split-forms splits form XObjects into the page for --objects, as --text always does.
// --no-content leaves out "content_length" and "content_sha256", so that no page content is
// decoded: the run then times the opening alone.
#include "annotations/comment_links.h"
#include "model/document_state.h"
#include "model/page_first_use.h"
#include "pdf/file/open_document.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "platform/headless_services.h"
#include "probe_sections.h"
#include "sha256_hex.h"
#include "tool_server.h"


#include <algorithm>
#include <charconv>
#include <deque>
#include <optional>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace halvora;

std::string Number(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Box(const TPageBox& b) {
    return "[" + Number(b.x1) + ", " + Number(b.y1) + ", " + Number(b.x2) + ", " + Number(b.y2) + "]";
}

struct Sections {
    bool objects = false;
    bool split_forms = false;
    bool text = false;
    bool fonts = false;
    bool pictures = false;
    bool annotations = false;
    bool readannotations = true;
    bool content = true;
};

std::string PageJson(DocumentState& doc, TPageRec& page, int32_t index, const Sections& want,
                     const CommentLocator* locator) {
    std::string s = "{\"media\": " + Box(page.mediabox);
    s += ", \"crop\": " + Box(page.croppresent ? page.cropbox : page.mediabox);
    s += ", \"rotate\": " + std::to_string(page.rotate);
    if (want.content) {
        LoadPageContent(doc, page);
        const size_t length = std::min<size_t>(page.content.size(), static_cast<size_t>(std::max(page.contentlen, 0)));
        s += ", \"content_length\": " + std::to_string(length);
        s += ", \"content_sha256\": \"" + testing::Sha256Hex(std::span(page.content.data(), length)) + "\"";
    }
    if (want.objects) {
        const std::string objects = probe::PageObjectsJson(doc, index, want.split_forms);
        if (!objects.empty()) s += ", \"objects\": " + objects;
    }
    if (want.text) {
        const std::string text = probe::PageTextJson(doc, index);
        if (!text.empty()) s += ", " + text;
    }
    if (locator) s += ", \"annotations\": " + probe::PageAnnotationsJson(doc, *locator, index);
    // One page at a time: a long document's pages are not all held decoded at once.
    ReleasePageContent(doc, page);
    return s + "}";
}

int RunProbe(int argc, char** argv) {
    std::string file;
    std::deque<std::string> passwords;
    Sections want;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--password" && i + 1 < argc) {
            passwords.emplace_back(argv[++i]);
        } else if (a == "--objects") {
            want.objects = true;
        } else if (a == "--split-forms") {
            want.split_forms = true;
        } else if (a == "--text") {
            want.text = true;
        } else if (a == "--fonts") {
            want.fonts = true;
        } else if (a == "--pictures") {
            want.pictures = true;
        } else if (a == "--annotations") {
            want.annotations = true;
        } else if (a == "--no-annotations") {
            want.readannotations = false;
        } else if (a == "--no-content") {
            want.content = false;
        } else if (file.empty()) {
            file = a;
        } else {
            file.clear();
            break;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: probe FILE [--password P] [--objects [--split-forms]] [--text] [--fonts] [--pictures] "
                             "[--annotations] [--no-annotations] [--no-content]\n");
        return 2;
    }

    HeadlessServices hs;
    hs.prompter = PresetPrompter(std::move(passwords));
    DocumentState doc(hs.services());
    doc.form.readformfields = want.readannotations;
    const int32_t result = openthePDFnow(doc, file) ? kOpenRead : kOpenGaveUp;

    const std::string version = PDFVersionText(doc.opening.PDFVersionBox);
    std::string out = "{\"result\": " + std::to_string(result);
    out += ", \"version\": " + (version.empty() ? std::string("null") : "\"" + version + "\"");
    out += ", \"pages\": [";
    // Sections may interpret pages, which moves the page cursor: walk by index. Each page is
    // written when it is done, so that the output of a long document is never held whole.
    // The records do not change while the probe writes its pages: one look-up serves them all.
    std::optional<CommentLocator> locator;
    if (want.annotations) {
        // Fields find their parents on any page: every page's records are read before the first.
        EnsureAllPageAnnotations(doc);
        locator.emplace(doc);
    }
    const auto count = static_cast<int32_t>(doc.pages.count);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) out += ", ";
        out += PageJson(doc, doc.pages[i], i, want, locator ? &*locator : nullptr);
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    }
    out += "]";
    if (want.fonts) out += ", \"fonts\": " + probe::FontsJson(doc);
    if (want.pictures) {
        const std::string pictures = probe::PicturesJson(doc);
        if (!pictures.empty()) out += ", \"pictures\": " + pictures;
    }
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return halvora::testing::ServeOrRun(argc, argv, RunProbe); }
