// One field of a real form filled as the annotation window commits it, then saved: qpdf finds
// every other widget's normal appearance stream unchanged, the filled comb field draws one
// character per cell (pdftotext's word boxes), and the values of corpus forms read as qpdf
// reads them.
#include "corpus_files.h"
#include "json_value.h"
#include "qpdf_appearances.h"
#include "subprocess.h"

#include "annotations/comment_links.h"
#include "edit/gestures/annotation_commit.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace halvora::integration {
namespace field_edit_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

struct Word {
    std::string text;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// pdftotext's words of a page, top-left origin, points.
std::vector<Word> Words(const fs::path& file, int page) {
    const std::string n = std::to_string(page);
    const ProcessResult r = RunProcess({"pdftotext", "-bbox", "-f", n, "-l", n, file.string(), "-"}, 60s);
    std::vector<Word> out;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("<word ") == std::string::npos) continue;
        const auto attr = [&](const std::string& name) {
            const size_t at = line.find(name + "=\"");
            return at == std::string::npos ? 0.0 : std::atof(line.c_str() + at + name.size() + 2);
        };
        const size_t open = line.find('>'), close = line.find("</word>");
        if (open == std::string::npos || close == std::string::npos) continue;
        out.push_back({line.substr(open + 1, close - open - 1), attr("xMin"), attr("xMax"), attr("yMin"), attr("yMax")});
    }
    return out;
}

class FieldEdit : public ::testing::Test {
public:
    void SetUp() override {
        if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus absent";
        if (!ToolPresent("qpdf") || !ToolPresent("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext absent";
        scratch = ScratchFolder("halvora-fieldedit");
        ASSERT_FALSE(scratch.empty());
    }
    void TearDown() override {
        std::error_code ec;
        if (!scratch.empty()) fs::remove_all(scratch, ec);
    }
    fs::path scratch;
};

TEST_F(FieldEdit, FillingOneCombFieldChangesThatFieldAlone) {
    // A tax form whose page node holds every field of the page; its social security number is a
    // comb field of nine cells without an appearance of its own.
    const fs::path source = kCorpus / "pdfjs/prefilled_f1040.pdf";
    const fs::path saved = scratch / "filled.pdf";
    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    ASSERT_TRUE(openthePDFnow(*doc, source.string()));
    TPageRec& page = doc->pages[0];
    int32_t index = -1;
    for (uint32_t k = 0; k < page.comments.count; ++k) {
        if (page.comments[k].comobj == 1579) index = static_cast<int32_t>(k);
    }
    ASSERT_GE(index, 0) << "the comb field's widget 1579 0 R";
    const TComment& comb = page.comments[static_cast<size_t>(index)];
    // Record rectangles are measured from the page's top, as pdftotext's boxes are.
    const double x1 = comb.x1 * 72, x2 = comb.x2 * 72;

    // A commit that changes nothing marks nothing; the filled value marks that field alone.
    page.acomment = index + 1;
    AnnotationWindowValues same;
    same.text = GetCommentText(*doc, {0, static_cast<uint32_t>(index)});
    same.caption = GetCommentCaption(*doc, {0, static_cast<uint32_t>(index)});
    ASSERT_TRUE(CopyAnnotationWindowValues(*doc, 1, same));
    EXPECT_FALSE(page.comments[static_cast<size_t>(index)].comchanged);
    AnnotationWindowValues filled = same;
    filled.text = u"123456789";
    ASSERT_TRUE(CopyAnnotationWindowValues(*doc, 1, filled));
    int32_t changed = 0;
    for (uint32_t p = 0; p < doc->pages.count; ++p) {
        for (const TComment& c : doc->pages[p].comments) changed += c.comchanged ? 1 : 0;
    }
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(SavePDFNEW(*doc, saved.string()), 1);

    // Every other widget shows the very stream it had.
    const auto before = WidgetNormalAppearances(QpdfObjectsByRef(source));
    const auto after = WidgetNormalAppearances(QpdfObjectsByRef(saved));
    ASSERT_GE(before.size(), 40u) << "qpdf's widgets with appearances of the source";
    size_t compared = 0;
    for (const auto& [ref, streams] : before) {
        if (ref == "1579 0 R") continue;
        const auto it = after.find(ref);
        ASSERT_NE(it, after.end()) << ref << " lost its appearance";
        EXPECT_EQ(it->second, streams) << ref << "'s appearance changed";
        ++compared;
    }
    EXPECT_EQ(compared, before.size() - (before.contains("1579 0 R") ? 1 : 0));
    std::printf("[ figure ] %zu other widget appearances compared byte for byte\n", compared);

    // One digit per cell, in the field's band.
    const double cell = (x2 - x1) / 9;
    std::map<int, std::string> cells;
    for (const Word& w : Words(saved, 1)) {
        const double y = (w.ymin + w.ymax) / 2;
        if (y < comb.y1 * 72 || y > comb.y2 * 72 || w.xmin < x1 - 1 || w.xmax > x2 + 1) continue;
        for (size_t i = 0; i < w.text.size(); ++i) {
            // A word of several digits would put several in one box: each must sit in its own cell.
            const double centre = w.xmin + (w.xmax - w.xmin) * (static_cast<double>(i) + 0.5) / static_cast<double>(w.text.size());
            cells[static_cast<int>((centre - x1) / cell)] += w.text[i];
        }
    }
    ASSERT_EQ(cells.size(), 9u) << "digits found in " << cells.size() << " cells";
    for (int i = 0; i < 9; ++i) EXPECT_EQ(cells[i], std::string(1, static_cast<char>('1' + i))) << "cell " << i;
}

// qpdf's text value of every field, by widget object, as UTF-8 (its "u:" mark removed).
std::map<std::string, std::string> QpdfValues(const fs::path& file) {
    const ProcessResult r = RunProcess({"qpdf", "--json", "--json-key=acroform", file.string()}, 60s);
    std::map<std::string, std::string> out;
    auto json = ParseJson(r.out);
    const JsonValue* form = json ? json->Get("acroform") : nullptr;
    const JsonValue* fields = form ? form->Get("fields") : nullptr;
    if (fields == nullptr) return out;
    for (const JsonValue& f : fields->items) {
        const JsonValue* a = f.Get("annotation");
        const JsonValue* o = a ? a->Get("object") : nullptr;
        const JsonValue* t = f.Get("fieldtype");
        const JsonValue* v = f.Get("value");
        if (!o || !t || t->text != "/Tx" || !v || !v->IsString()) continue;
        out[o->text] = v->text.starts_with("u:") ? v->text.substr(2) : v->text;
    }
    return out;
}

TEST_F(FieldEdit, TextValuesReadAsQpdfReadsThem) {
    // Forms with multi-line, accented and UTF-16 values.
    size_t compared = 0;
    for (const char* name : {"pdfjs/prefilled_f1040.pdf", "pdfjs/160F-2019.pdf", "pdfjs/annotation-text-widget.pdf",
                             "pdfjs/textfields.pdf", "pdfjs/issue6127.pdf", "qpdf/qpdf_qtest_qpdf_manual-appearances.pdf"}) {
        const fs::path file = kCorpus / name;
        if (!fs::exists(file)) continue;
        const auto qpdf = QpdfValues(file);
        HeadlessServices hs;
        auto doc = std::make_unique<DocumentState>(hs.services());
        ASSERT_TRUE(openthePDFnow(*doc, file.string())) << name;
        const CommentLocator locator(*doc);
        for (uint32_t p = 0; p < doc->pages.count; ++p) {
            for (uint32_t k = 0; k < doc->pages[p].comments.count; ++k) {
                const TComment& c = doc->pages[p].comments[k];
                const auto it = qpdf.find(std::to_string(c.comobj) + " " + std::to_string(c.comgen) + " R");
                if (c.kind != kAnnotWidget || it == qpdf.end()) continue;
                EXPECT_EQ(ToUtf8(InheritedValue(*doc, locator, {p, k}).value_or(u"")), it->second) << name << " " << it->first;
                ++compared;
            }
        }
        // Saved without a change, every value is the one the file had.
        const fs::path saved = scratch / "kept.pdf";
        ASSERT_EQ(SavePDFNEW(*doc, saved.string()), 1) << name;
        EXPECT_EQ(QpdfValues(saved), qpdf) << name;
    }
    EXPECT_GE(compared, 40u);
    std::printf("[ figure ] %zu text field values compared with qpdf's\n", compared);
}

}  // namespace
}  // namespace field_edit_test
}  // namespace halvora::integration
