// The graphics state a gs operator selects, on real files whose pages give the same name to
// different graphics states: every page's records carry the state that the page's own resource
// dictionary names, as qpdf reads that dictionary.
#include "json_value.h"
#include "qpdf_objects.h"
#include "subprocess.h"

#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace halvora {
namespace graphics_state_names_test {
namespace {

namespace fs = std::filesystem;
using integration::JsonValue;

// What a graphics-state dictionary says about the entries the records keep.
struct StateEntries {
    bool softmask = false;               // /SMask with a mask
    bool nomask = false;                 // /SMask /None
    bool blend = false;                  // /BM
    std::optional<double> fill, stroke;  // /ca, /CA
    // The entries as a word, for telling states apart.
    std::string Key() const {
        return std::to_string(softmask) + std::to_string(nomask) + std::to_string(blend) +
               (fill ? std::to_string(*fill) : "-") + (stroke ? std::to_string(*stroke) : "-");
    }
};

// Equal entries, the opacities within a float's rounding.
bool Same(const StateEntries& a, const StateEntries& b) {
    const auto near = [](const std::optional<double>& x, const std::optional<double>& y) {
        return x.has_value() == y.has_value() && (!x || std::fabs(*x - *y) < 1e-5);
    };
    return a.softmask == b.softmask && a.nomask == b.nomask && a.blend == b.blend && near(a.fill, b.fill) &&
           near(a.stroke, b.stroke);
}

// Per page (0-based), per resource name: the entries of its graphics state, from qpdf's JSON.
std::optional<std::map<int, std::map<std::string, StateEntries>>> QpdfStates(const fs::path& file) {
    const auto json = integration::QpdfJson({"--json-key=pages", "--json-key=qpdf"}, file, std::chrono::seconds(60));
    if (!json) return std::nullopt;
    const JsonValue* pages = json->Get("pages");
    const integration::QpdfObjects objects(*json);
    if (!objects.Valid() || !pages || !pages->IsArray()) return std::nullopt;
    const auto resolve = [&](const JsonValue* v) { return objects.Resolve(v); };
    std::map<int, std::map<std::string, StateEntries>> states;
    for (size_t p = 0; p < pages->items.size(); ++p) {
        const JsonValue* ref = pages->items[p].Get("object");
        const JsonValue* page = resolve(ref);
        const JsonValue* resources = page ? resolve(page->Get("/Resources")) : nullptr;
        const JsonValue* gstates = resources ? resolve(resources->Get("/ExtGState")) : nullptr;
        if (!gstates || !gstates->IsObject()) continue;
        for (const auto& [name, value] : gstates->members) {
            const JsonValue* dict = resolve(&value);
            if (!dict || !dict->IsObject()) continue;
            StateEntries e;
            const JsonValue* mask = dict->Get("/SMask");
            e.nomask = mask && mask->IsString() && mask->text == "/None";
            e.softmask = mask && !e.nomask;
            e.blend = dict->Get("/BM") != nullptr;
            if (const JsonValue* ca = dict->Get("/ca"); ca && ca->IsNumber()) e.fill = ca->number;
            if (const JsonValue* ca = dict->Get("/CA"); ca && ca->IsNumber()) e.stroke = ca->number;
            states[static_cast<int>(p)][name] = e;
        }
    }
    return states;
}

StateEntries OurEntries(const TGStateRec& g) {
    StateEntries e;
    e.softmask = g.smasksetted;
    e.nomask = g.smasknone;
    e.blend = g.blendsetted;
    if (g.alphasetted) e.fill = g.alpha;
    if (g.salphasetted) e.stroke = g.salpha;
    return e;
}

std::string Utf8Name(const std::u16string& name) { return std::string(name.begin(), name.end()); }

TEST(GraphicsStateNames, EachPageSelectsTheStateItsResourcesName) {
    if (!integration::RunProcess({"qpdf", "--version"}, std::chrono::seconds(20)).Exited(0)) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    // issue6127: /GS2 .. /GS4 name a blend mode and /SMask /None on page 1 and neither on page 2;
    // issue840: 408 names on each of its pages.
    const char* const kFiles[] = {"pdfjs/issue6127.pdf", "pdfjs/issue840.pdf"};
    int compared = 0;
    std::map<std::string, std::set<std::string>> statesByName;  // the different states each name selected
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const fs::path file = corpus / name;
        ASSERT_TRUE(fs::exists(file));
        const auto states = QpdfStates(file);
        ASSERT_TRUE(states) << "qpdf gave no description";
        HeadlessServices hs;
        auto doc = std::make_unique<DocumentState>(hs.services());
        ASSERT_TRUE(openthePDFnow(*doc, file.string()));
        for (uint32_t i = 0; i < doc->pages.count; ++i) {
            TPageRec& page = doc->pages[i];
            if (!LoadPageContent(*doc, page)) continue;
            const int32_t number = static_cast<int32_t>(i + 1);
            InterPretPage(*doc, page.content, page.contentlen, number, false, false, nullptr, doc->texte, doc->Ltexte,
                          false, false, 0, 0);
            const auto pageStates = states->find(static_cast<int>(i));
            for (const ttext& t : doc->texte) {
                if (t.page != number || t.gstate->gstatenr <= 0 || t.gstate->gstatename.empty()) continue;
                const std::string gs = Utf8Name(t.gstate->gstatename);
                ASSERT_LE(static_cast<uint32_t>(t.gstate->gstatenr), doc->GStates.count);
                ASSERT_NE(pageStates, states->end()) << "page " << number << " names no graphics states";
                const auto want = pageStates->second.find(gs);
                ASSERT_NE(want, pageStates->second.end()) << "page " << number << ": " << gs;
                EXPECT_TRUE(Same(OurEntries(doc->GStates[static_cast<uint32_t>(t.gstate->gstatenr - 1)]), want->second))
                    << "page " << number << ": " << gs;
                statesByName[std::string(name) + gs].insert(want->second.Key());
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
    // The comparison met a name that means different states on different pages.
    EXPECT_TRUE(std::any_of(statesByName.begin(), statesByName.end(), [](const auto& m) { return m.second.size() > 1; }));
}

}  // namespace
}  // namespace graphics_state_names_test
}  // namespace halvora
