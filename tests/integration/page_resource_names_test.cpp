// Which object each name of a page's /Font, /XObject and /ExtGState resources stands for, on real
// files whose pages share their resources (classic files and files of object streams): every name
// that qpdf finds on a page leads our records to the object qpdf gives, and only to it.
#include "json_value.h"
#include "qpdf_objects.h"
#include "subprocess.h"

#include "model/document_state.h"
#include "model/page_first_use.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace halvora {
namespace page_resource_names_test {
namespace {

namespace fs = std::filesystem;
using integration::JsonValue;

// (0-based page, resource name) -> the objects ("n g R") the name stands for.
using NamedObjects = std::map<std::pair<int, std::string>, std::set<std::string>>;

struct KindsByName {
    NamedObjects fonts, xobjects, gstates;
};

// The referenced entries of each page's /Font and /XObject dictionaries, as qpdf reads them.
std::optional<KindsByName> QpdfResources(const fs::path& file) {
    const auto json = integration::QpdfJson({"--json-key=pages", "--json-key=qpdf"}, file, std::chrono::seconds(60));
    if (!json) return std::nullopt;
    const JsonValue* pages = json->Get("pages");
    const integration::QpdfObjects objects(*json);
    if (!objects.Valid() || !pages || !pages->IsArray()) return std::nullopt;
    const auto resolve = [&](const JsonValue* v) { return objects.Resolve(v); };
    KindsByName found;
    for (size_t p = 0; p < pages->items.size(); ++p) {
        const JsonValue* page = resolve(pages->items[p].Get("object"));
        const JsonValue* resources = page ? resolve(page->Get("/Resources")) : nullptr;
        if (!resources) continue;
        for (const auto& [key, into] : {std::pair{"/Font", &found.fonts}, std::pair{"/XObject", &found.xobjects},
                                        std::pair{"/ExtGState", &found.gstates}}) {
            const JsonValue* dict = resolve(resources->Get(key));
            if (!dict || !dict->IsObject()) continue;
            for (const auto& [name, value] : dict->members) {
                if (value.IsString() && value.text.ends_with(" R")) (*into)[{static_cast<int>(p), name}].insert(value.text);
            }
        }
    }
    return found;
}

std::string Reference(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }
std::string Utf8Name(const std::u16string& name) { return std::string(name.begin(), name.end()); }

// A graphics-state record knows its object by position only: qpdf's references are turned into
// positions through the table, and the records' positions are compared with them.
NamedObjects AsPositions(DocumentState& doc, const NamedObjects& refs) {
    NamedObjects out;
    for (const auto& [where, objects] : refs) {
        for (const std::string& ref : objects) {
            int32_t obj = 0, gen = 0;
            const auto pos = std::sscanf(ref.c_str(), "%d %d R", &obj, &gen) == 2 ? ObjectPosition(doc, obj, gen)
                                                                                 : std::nullopt;
            out[where].insert(pos ? std::to_string(*pos) : "missing " + ref);
        }
    }
    return out;
}

KindsByName OurResources(const DocumentState& doc) {
    KindsByName ours;
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.fontobj <= 0) continue;
        for (uint32_t k = 0; k < f.respages.count && k < f.resnames.count; ++k) {
            ours.fonts[{f.respages[k], Utf8Name(f.resnames[k])}].insert(Reference(f.fontobj, f.fontgen));
        }
    }
    for (const TBild& b : doc.pictures.bilder) {
        if (b.obj <= 0) continue;
        for (const TPicPage& use : b.picpages) ours.xobjects[{use.page, Utf8Name(use.name)}].insert(Reference(b.obj, b.gen));
    }
    // The states of forms and patterns and the editor's own are named by no page's resources.
    for (const TGStateRec& g : doc.GStates) {
        if (g.allpages || g.isnew) continue;
        for (const TPicPage& use : g.pages) ours.gstates[{use.page, Utf8Name(use.name)}].insert(std::to_string(g.pos));
    }
    return ours;
}

TEST(PageResourceNames, EachPageNameLeadsToTheObjectQpdfFinds) {
    if (!integration::RunProcess({"qpdf", "--version"}, std::chrono::seconds(20)).Exited(0)) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    // Object streams with fonts shared by 14 pages; a classic file of nine pages of pictures;
    // 408 names of graphics states on each page; graphics states of blend modes and of three
    // pages.
    const char* const kFiles[] = {"pdfjs/tracemonkey_with_editable_annotations.pdf",
                                  "qpdf/qpdf_qtest_qpdf_image-streams.pdf", "pdfjs/issue840.pdf",
                                  "pdfjs/blendmode.pdf", "pdfjs/issue6127.pdf"};
    int compared = 0;
    int gstates = 0;
    int shared = 0;  // names whose object another page names too
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const fs::path file = corpus / name;
        ASSERT_TRUE(fs::exists(file));
        const auto theirs = QpdfResources(file);
        ASSERT_TRUE(theirs) << "qpdf gave no description";
        HeadlessServices hs;
        auto doc = std::make_unique<DocumentState>(hs.services());
        ASSERT_TRUE(openthePDFnow(*doc, file.string()));
        // Pages that share the first page's resources read their uses when first used: all now.
        EnsureAllPageRecords(*doc);
        const KindsByName ours = OurResources(*doc);
        const NamedObjects theirgstates = AsPositions(*doc, theirs->gstates);
        gstates += static_cast<int>(theirgstates.size());
        for (const auto& [kind, want, got] : {std::tuple{"font", &theirs->fonts, &ours.fonts},
                                              std::tuple{"XObject", &theirs->xobjects, &ours.xobjects},
                                              std::tuple{"graphics state", &theirgstates, &ours.gstates}}) {
            std::map<std::string, int> pagesOf;
            for (const auto& [where, objects] : *want) {
                const auto found = got->find(where);
                ASSERT_NE(found, got->end()) << kind << " " << where.second << " on page " << where.first + 1;
                EXPECT_EQ(found->second, objects) << kind << " " << where.second << " on page " << where.first + 1;
                for (const std::string& o : objects) ++pagesOf[o];
                ++compared;
            }
            for (const auto& [object, count] : pagesOf) shared += count > 1 ? count : 0;
        }
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(shared, 20);
    EXPECT_GT(gstates, 800);
}

}  // namespace
}  // namespace page_resource_names_test
}  // namespace halvora
