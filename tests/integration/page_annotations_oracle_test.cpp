// Each page's annotations on real files, as the opening or a page's first use lists them: the records a page's /Annots
// array gives (object references and dictionaries written in place) are in the array's order, one
// each, and each has the subtype qpdf reads for it.
#include "json_value.h"
#include "qpdf_objects.h"
#include "subprocess.h"

#include "model/comment_record.h"
#include "model/document_state.h"
#include "model/page_first_use.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace halvora {
// Named, so that the helpers cannot meet another file's in a unity batch.
namespace page_annotations_oracle {
namespace {

namespace fs = std::filesystem;
using integration::JsonValue;

// One listed annotation: "12 0 R" or "inline", and its subtype number.
struct Listed {
    std::string object;
    int32_t kind = 0;
    bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Listed& l) { return os << l.object << " kind " << l.kind; }

using PagesAnnotations = std::vector<std::vector<Listed>>;

std::optional<PagesAnnotations> QpdfAnnotations(const fs::path& file) {
    // qpdf warns about damage it repairs (bug1771477's table) and still lists the objects.
    const auto json = integration::QpdfJson({"--json-key=pages", "--json-key=qpdf"}, file, std::chrono::seconds(60),
                                            true);
    if (!json) return std::nullopt;
    const JsonValue* pages = json->Get("pages");
    const integration::QpdfObjects objects(*json);
    if (!objects.Valid() || !pages || !pages->IsArray()) return std::nullopt;
    PagesAnnotations found(pages->items.size());
    for (size_t p = 0; p < pages->items.size(); ++p) {
        const JsonValue* annots = objects.Value(pages->items[p].Get("object"), "/Annots");
        const JsonValue* list = annots ? objects.Resolve(annots) : nullptr;
        if (!list || !list->IsArray()) continue;
        for (const JsonValue& item : list->items) {
            // A null (qpdf's view of a reference to a missing object) is no annotation.
            if (item.IsNull()) continue;
            const JsonValue* dict = objects.Resolve(&item);
            const JsonValue* subtype = dict && dict->IsObject() ? dict->Get("/Subtype") : nullptr;
            const int32_t kind = subtype && subtype->IsString() ? SubtypeNumber(subtype->text) : 0;
            found[p].push_back({integration::QpdfObjects::IsReference(item) ? item.text : "inline", kind});
        }
    }
    return found;
}

// The pages are first asked for from the last to the first, as a reader who jumps to the end
// would: a page's annotations do not depend on which pages were read before it.
PagesAnnotations OurAnnotations(DocumentState& doc) {
    for (uint32_t p = doc.pages.count; p-- > 0;) EnsurePageAnnotations(doc, doc.pages[p]);
    PagesAnnotations ours;
    for (const TPageRec& page : doc.pages) {
        std::vector<Listed>& listed = ours.emplace_back();
        for (const TComment& c : page.comments) {
            // Fields above a page's widgets are records of their own that no array lists.
            if (c.fromparent) continue;
            const std::string object = c.compossetted ? "inline"
                                                      : std::to_string(c.comobj) + " " + std::to_string(c.comgen) + " R";
            listed.push_back({object, c.kind});
        }
    }
    return ours;
}

TEST(PageAnnotationsOracle, EachPageListsTheAnnotationsQpdfFindsInItsOrder) {
    if (!integration::RunProcess({"qpdf", "--version"}, std::chrono::seconds(20)).Exited(0)) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    // A filled tax form (widgets under fields), a 43-page manual with links, widgets and markup
    // on three pages of an object-stream file, an /Annots array with a missing object.
    const char* const kFiles[] = {"pdfjs/prefilled_f1040.pdf", "qpdf/qpdf_qtest_qpdf_deterministic-id-in.pdf",
                                  "pdfjs/issue6127.pdf", "pdfjs/160F-2019.pdf", "pdfjs/bug1771477.pdf",
                                  "pdfjs/annotation-text-without-popup.pdf"};
    int compared = 0;
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const fs::path file = corpus / name;
        ASSERT_TRUE(fs::exists(file));
        const auto theirs = QpdfAnnotations(file);
        ASSERT_TRUE(theirs) << "qpdf gave no description";
        HeadlessServices hs;
        auto doc = std::make_unique<DocumentState>(hs.services());
        ASSERT_TRUE(openthePDFnow(*doc, file.string()));
        const PagesAnnotations ours = OurAnnotations(*doc);
        ASSERT_EQ(ours.size(), theirs->size());
        for (size_t p = 0; p < ours.size(); ++p) {
            EXPECT_EQ(ours[p], (*theirs)[p]) << "page " << p + 1;
            compared += static_cast<int>((*theirs)[p].size());
        }
    }
    EXPECT_GT(compared, 500);
}

}  // namespace
}  // namespace page_annotations_oracle
}  // namespace halvora
