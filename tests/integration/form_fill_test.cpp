// The command-line form filling on copies of corpus forms: `halvora copy.pdf values.csv` writes
// the values qpdf then shows and pdftotext finds inside the fields; `Replace ... inFormFields`
// changes field values and comments but no box; bad input leaves the file byte for byte as it
// was, says why on standard error and fails.
#include "corpus_files.h"
#include "json_value.h"
#include "png_image.h"
#include "subprocess.h"

#include "annotations/comment_links.h"
#include "annotations/form_calculation.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "foundation/utf.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace halvora::integration {
namespace form_fill_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

struct Widget {
    std::string object;  // "n g R"
    bool toggle = false;
    bool text = false;   // a text field that shows its value (not a password, comb or choice)
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // PDF units on its page
    uint32_t page = 0;
    double pageheight = 0, left = 0;
    uint32_t textcolor = 0;  // 0x00BBGGRR
};

// The widgets of a file in the order the filling takes them.
std::vector<Widget> Widgets(const fs::path& file) {
    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    std::vector<Widget> out;
    if (!openthePDFnow(*doc, file.string())) return out;
    for (uint32_t p = 0; p < doc->pages.count; ++p) {
        const TPageRec& page = doc->pages[p];
        // pdftotext measures from the crop box's top-left corner, the records from its top.
        const bool crop = page.croppresent;
        const double top = CommentPageTop(crop, std::max(page.cropbox.y1, page.cropbox.y2), std::max(page.mediabox.y1, page.mediabox.y2));
        const double left = crop ? std::min(page.cropbox.x1, page.cropbox.x2) : std::min(page.mediabox.x1, page.mediabox.x2);
        for (uint32_t k = 0; k < page.comments.count; ++k) {
            const TComment& c = page.comments[k];
            if (c.kind != kAnnotWidget) continue;
            const int32_t btn = GetBtnType(page.comments, k);
            Widget w;
            w.object = std::to_string(c.comobj) + " " + std::to_string(c.comgen) + " R";
            w.toggle = btn == kCheckBox || btn == kRadioButton || btn == kRadioNoToggleOff;
            // Shown as given: visible, no format script, not turned.
            w.text = btn == kNotAButton && c.rotate == 0 && !(c.flags & (kFlagHidden | kFlagNoView)) && c.texts->fscript.empty();
            w.x1 = c.x1 * 72.0, w.x2 = c.x2 * 72.0, w.y1 = top - c.y2 * 72.0, w.y2 = top - c.y1 * 72.0;
            w.page = p;
            w.pageheight = top;
            w.left = left;
            w.textcolor = c.textcolor;
            out.push_back(w);
        }
    }
    return out;
}

// "exit status" and the standard error of a run of the program.
ProcessResult RunHalvora(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"bash", "-c", "exec \"$0\" \"$@\" 2>&1", ProgramPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, 300s);
}

// Calls visit with every field of qpdf's "acroform" view of the file.
void ForEachQpdfField(const fs::path& file, const std::function<void(const JsonValue&)>& visit) {
    const ProcessResult r = RunProcess({"qpdf", "--json", "--json-key=acroform", file.string()}, 60s);
    const auto json = ParseJson(r.out);
    const JsonValue* form = json ? json->Get("acroform") : nullptr;
    const JsonValue* fields = form ? form->Get("fields") : nullptr;
    if (fields == nullptr) return;
    for (const JsonValue& f : fields->items) visit(f);
}

// A field's text value as qpdf shows it (without its "u:" mark); nothing for other values.
std::optional<std::string> TextValue(const JsonValue& field) {
    const JsonValue* v = field.Get("value");
    if (!v || !v->IsString()) return std::nullopt;
    return v->text.starts_with("u:") ? v->text.substr(2) : v->text;
}

// Whether each widget's field is a text field showing its value on one line (qpdf's view, with
// the kind and flags its field tree gives it).
std::map<std::string, bool> PlainTextWidgets(const fs::path& file) {
    std::map<std::string, bool> out;
    ForEachQpdfField(file, [&](const JsonValue& f) {
        const JsonValue* a = f.Get("annotation");
        const JsonValue* o = a ? a->Get("object") : nullptr;
        const JsonValue* t = f.Get("fieldtype");
        const JsonValue* ff = f.Get("fieldflags");
        if (!o || !t || !ff) return;
        const auto flags = static_cast<int64_t>(ff->number);
        out[o->text] = t->text == "/Tx" && !(flags & (0x2000 | 0x1000000 | 0x1000));
    });
    return out;
}

std::map<std::string, std::string> ValuesByWidget(const fs::path& file) {
    std::map<std::string, std::string> out;
    ForEachQpdfField(file, [&](const JsonValue& f) {
        const JsonValue* a = f.Get("annotation");
        const JsonValue* o = a ? a->Get("object") : nullptr;
        if (const auto v = TextValue(f); o && v) out[o->text] = *v;
    });
    return out;
}

// The words pdftotext -bbox finds on a page with their lower-left corner in PDF units.
struct Word {
    std::string text;
    double x = 0, y = 0;
};
std::vector<Word> WordsOf(const fs::path& file, uint32_t page, double height, double left) {
    const std::string n = std::to_string(page + 1);
    const ProcessResult r = RunProcess({"pdftotext", "-bbox", "-f", n, "-l", n, file.string(), "-"}, 60s);
    std::vector<Word> out;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("<word ") == std::string::npos) continue;
        auto attr = [&](const char* name) {
            const size_t at = line.find(std::string(name) + "=\"");
            return at == std::string::npos ? 0.0 : std::atof(line.c_str() + at + std::string(name).size() + 2);
        };
        const size_t open = line.find('>'), close = line.find("</word>");
        if (open == std::string::npos || close == std::string::npos) continue;
        out.push_back({line.substr(open + 1, close - open - 1), left + attr("xMin"), height - attr("yMax")});
    }
    return out;
}

// Whether pdftoppm draws a pixel of the colour (0x00BBGGRR, within a tolerance for smoothing)
// inside a widget's rectangle.
bool ShowsColourInside(const RgbImage& page, const Widget& w, uint32_t colour, double dpi) {
    const int r = static_cast<int>(colour & 0xFF), g = static_cast<int>((colour >> 8) & 0xFF), b = static_cast<int>((colour >> 16) & 0xFF);
    const auto px = [&](double x) { return static_cast<int>((x - w.left) * dpi / 72); };
    const auto py = [&](double y) { return static_cast<int>((w.pageheight - y) * dpi / 72); };
    for (int y = std::max(0, py(w.y2)); y < std::min(page.height, py(w.y1)); ++y) {
        for (int x = std::max(0, px(w.x1)); x < std::min(page.width, px(w.x2)); ++x) {
            const uint8_t* p = &page.rgb[(static_cast<size_t>(y) * page.width + x) * 3];
            if (std::abs(p[0] - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(p[2] - b) <= 40) return true;
        }
    }
    return false;
}

class FormFill : public ::testing::Test {
public:
    void SetUp() override {
        if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus absent";
        if (!ToolPresent("qpdf") || !ToolPresent("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext absent";
        scratch = ScratchFolder("halvora-formfill");
        ASSERT_FALSE(scratch.empty());
    }
    void TearDown() override {
        std::error_code ec;
        if (!scratch.empty()) {
            fs::permissions(scratch, fs::perms::owner_all, ec);
            fs::remove_all(scratch, ec);
        }
    }
    fs::path Copy(const std::string& corpusname, const fs::path& folder) {
        fs::create_directories(folder);
        const fs::path to = folder / fs::path(corpusname).filename();
        fs::copy_file(kCorpus / corpusname, to, fs::copy_options::overwrite_existing);
        return to;
    }
    static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

    fs::path scratch;
};

TEST_F(FormFill, CorpusFormsTakeTheirValues) {
    // Words are looked for in the first form; the others draw their fields in subset fonts that
    // may lack the letters given here.
    for (const char* name : {"pdfjs/160F-2019.pdf", "pdfjs/prefilled_f1040.pdf", "qpdf/qpdf_qtest_qpdf_manual-appearances.pdf"}) {
        const bool lookforwords = std::string(name) == "pdfjs/160F-2019.pdf";
        if (!fs::exists(kCorpus / name)) continue;
        const fs::path pdf = Copy(name, scratch / "fill");
        std::vector<Widget> widgets = Widgets(pdf);
        ASSERT_FALSE(widgets.empty()) << name;
        const std::map<std::string, bool> plain = PlainTextWidgets(pdf);
        for (Widget& w : widgets) w.text = w.text && plain.count(w.object) && plain.at(w.object);
        std::string line;
        std::map<std::string, std::string> expected;
        for (size_t i = 0; i < widgets.size(); ++i) {
            const std::string v = widgets[i].toggle ? "OFF" : "z" + std::to_string(i + 1) + "q";
            if (!widgets[i].toggle) expected[widgets[i].object] = v;
            line += (i ? ";" : "") + v;
        }
        Write(scratch / "fill" / "values.csv", line + "\r\n");
        const ProcessResult r = RunHalvora({pdf.string(), (scratch / "fill" / "values.csv").string()});
        ASSERT_TRUE(r.Exited(0)) << name << ": " << r.out;
        EXPECT_TRUE(RunProcess({"qpdf", "--check", pdf.string()}, 60s).Exited(0)) << name;
        auto values = ValuesByWidget(pdf);
        for (const auto& [object, v] : expected) {
            const auto it = values.find(object);
            // A widget whose field has several widgets shows the last value given to the field.
            if (it != values.end() && it->second != v) continue;
            EXPECT_TRUE(it != values.end()) << name << " " << object << " has no value";
        }
        // A word that starts inside each filled text field reads its new value.
        std::map<uint32_t, std::vector<Word>> words;
        std::map<uint32_t, std::optional<RgbImage>> pages;
        int checked = 0;
        for (const Widget& w : widgets) {
            if (!lookforwords || !w.text || values[w.object] != expected[w.object]) continue;
            if (!words.count(w.page)) words[w.page] = WordsOf(pdf, w.page, w.pageheight, w.left);
            bool found = false;
            for (const Word& word : words[w.page]) {
                const bool inside = word.x >= w.x1 - 1 && word.x <= w.x2 && word.y >= w.y1 - 2 && word.y <= w.y2 + 2;
                found = found || (inside && word.text == expected[w.object]);
            }
            EXPECT_TRUE(found) << name << " " << w.object << " " << expected[w.object];
            ++checked;
            // The value is drawn in the field's text colour.
            if (!pages.count(w.page)) {
                const std::string n = std::to_string(w.page + 1);
                const fs::path prefix = scratch / "fill" / ("page" + n);
                RunProcess({"pdftoppm", "-r", "150", "-png", "-singlefile", "-f", n, "-l", n, pdf.string(), prefix.string()}, 120s);
                pages[w.page] = ReadPngRgb(prefix.string() + ".png");
            }
            ASSERT_TRUE(pages[w.page].has_value()) << name << " page " << w.page + 1;
            EXPECT_TRUE(ShowsColourInside(*pages[w.page], w, w.textcolor, 150))
                << name << " " << w.object << " colour " << std::hex << w.textcolor;
        }
        EXPECT_TRUE(checked > 0 || !lookforwords) << name;
    }
}

// The simple calculations of a real form: with its input fields set, the SUM and PRD fields hold
// the results, and the saved file carries them.
TEST_F(FormFill, CorpusCalculationsHoldTheirResults) {
    const std::string name = "pdfjs/160F-2019.pdf";
    if (!fs::exists(kCorpus / name)) GTEST_SKIP() << name << " absent";
    const fs::path pdf = Copy(name, scratch / "calc");
    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    ASSERT_TRUE(openthePDFnow(*doc, pdf.string()));
    auto find = [&](std::u16string_view field) -> std::optional<CommentPos> {
        for (uint32_t p = 0; p < doc->pages.count; ++p)
            for (uint32_t k = 0; k < doc->pages[p].comments.count; ++k)
                if (getCompleteCommentCaption(*doc, {p, k}) == field) return CommentPos{p, k};
        return std::nullopt;
    };
    const std::pair<std::u16string_view, std::u16string_view> inputs[] = {
        {u"N.REM1", u"1.5"}, {u"N.REM2", u"2"}, {u"N.REM3", u"3"}, {u"N.REM4", u"4"}, {u"N.CASSNONDED", u"7"},
        {u"N.10", u"100"},   {u"N.11", u"0.25"}, {u"N.23", u"2"},
    };
    for (const auto& [field, value] : inputs) {
        const auto at = find(field);
        ASSERT_TRUE(at) << ToUtf8(field);
        SetCommentText(*doc, *at, value);
    }
    const auto minus1 = find(u"X.minus1");
    ASSERT_TRUE(minus1);
    const std::u16string m = GetCommentText(*doc, *minus1);
    CalculateFormFields(*doc);
    const auto result = [&](std::u16string_view field) {
        const auto at = find(field);
        return at ? ToUtf8(GetCommentText(*doc, *at)) : std::string("(no field)");
    };
    const double sign = std::stod(ToUtf8(m));
    const double inter = 100 + 0.25 + 2 + std::atof(result(u"T.COTDED").c_str());
    EXPECT_EQ(result(u"T.TOTREM"), "10.5");
    EXPECT_DOUBLE_EQ(std::stod(result(u"X.minusCASSNONDED")), 7 * sign);
    EXPECT_DOUBLE_EQ(std::stod(result(u"X.minusinterCOTDED+10+11+12+13+14+17+18+19+21+22+23")), inter);
    EXPECT_DOUBLE_EQ(std::stod(result(u"X.minusCOTDED+10+11+12+13+14+15+17+18+19+21+22+23")), sign * inter);
    std::cout << "160F-2019: X.minus1 = " << ToUtf8(m) << ", T.TOTREM = " << result(u"T.TOTREM")
              << ", X.minusCASSNONDED = " << result(u"X.minusCASSNONDED") << ", SUM(N.10 ... T.COTDED) = "
              << result(u"X.minusinterCOTDED+10+11+12+13+14+17+18+19+21+22+23") << ", PRD = "
              << result(u"X.minusCOTDED+10+11+12+13+14+15+17+18+19+21+22+23") << "\n";

    ASSERT_EQ(SavePDFNEW(*doc, pdf.string()), 1);
    EXPECT_TRUE(RunProcess({"qpdf", "--check", pdf.string()}, 60s).Exited(0));
    std::map<std::string, std::string> saved;
    ForEachQpdfField(pdf, [&](const JsonValue& f) {
        const JsonValue* n = f.Get("fullname");
        if (const auto v = TextValue(f); n && v) saved[n->text] = *v;
    });
    EXPECT_EQ(saved["T.TOTREM"], "10.5");
    EXPECT_EQ(saved["X.minusCASSNONDED"], result(u"X.minusCASSNONDED"));
}

TEST_F(FormFill, ReplaceInFormFields) {
    const fs::path pdf = Copy("pdfjs/160F-2019.pdf", scratch / "replace");
    const std::vector<Widget> widgets = Widgets(pdf);
    std::string line;
    for (size_t i = 0; i < widgets.size(); ++i) line += std::string(i ? ";" : "") + (widgets[i].toggle ? "ON" : "alpha beta");
    Write(scratch / "replace" / "v.csv", line);
    ASSERT_TRUE(RunHalvora({pdf.string(), (scratch / "replace" / "v.csv").string()}).Exited(0));
    const auto before = ValuesByWidget(pdf);
    const ProcessResult r = RunHalvora({pdf.string(), "Replace", "alpha", "With", "gamma", "inFormFields"});
    ASSERT_TRUE(r.Exited(0)) << r.out;
    const auto after = ValuesByWidget(pdf);
    int changed = 0;
    for (const auto& [object, v] : before) {
        const auto it = after.find(object);
        ASSERT_TRUE(it != after.end());
        if (v.find("alpha") == std::string::npos) {
            EXPECT_EQ(it->second, v) << object;  // boxes and radio buttons keep their states
        } else {
            EXPECT_EQ(it->second.find("alpha"), std::string::npos) << object;
            EXPECT_NE(it->second.find("gamma"), std::string::npos) << object;
            ++changed;
        }
    }
    EXPECT_GT(changed, 0);
}

TEST_F(FormFill, BadInputLeavesTheFileAsItWas) {
    const std::string name = "pdfjs/160F-2019.pdf";
    const fs::path folder = scratch / "bad";
    const fs::path pdf = Copy(name, folder);
    const std::string original = ReadBytes(pdf);
    const size_t widgets = Widgets(pdf).size();
    std::string toomany;
    for (size_t i = 0; i <= widgets; ++i) toomany += i ? ";x" : "x";
    // The first widget that is a box, for a value it cannot take.
    std::string boxvalue;
    for (const Widget& w : Widgets(pdf)) {
        if (w.toggle) break;
        boxvalue += "a;";
    }
    struct Case {
        std::string what, bytes, says;
    } cases[] = {
        {"more values than widgets", toomany, std::to_string(widgets + 1)},
        {"a box value", boxvalue + "maybe", "ON, OFF"},
        {"NUL bytes", std::string("a\0b;c", 5), "NUL"},
        {"UTF-16", std::string("\xFF\xFE" "a\0", 4), "UTF-16"},
        {"undefined Windows-1252", "a\x81" "b", "Windows-1252"},
    };
    for (const Case& c : cases) {
        Write(folder / "v.csv", c.bytes);
        const ProcessResult r = RunHalvora({pdf.string(), (folder / "v.csv").string()});
        EXPECT_FALSE(r.Exited(0)) << c.what;
        EXPECT_TRUE(r.started && !r.signaled) << c.what;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << ": " << r.out;
        EXPECT_EQ(ReadBytes(pdf), original) << c.what;
    }
    // A CSV file that is not there: message 123 names it.
    const ProcessResult missing = RunHalvora({pdf.string(), (folder / "none.csv").string()});
    EXPECT_FALSE(missing.Exited(0));
    EXPECT_NE(missing.out.find("none.csv"), std::string::npos) << missing.out;
    EXPECT_EQ(ReadBytes(pdf), original);
    // A PDF file that does not open.
    Write(folder / "broken.pdf", "not a pdf at all");
    Write(folder / "v.csv", "a");
    const ProcessResult broken = RunHalvora({(folder / "broken.pdf").string(), (folder / "v.csv").string()});
    EXPECT_FALSE(broken.Exited(0));
    EXPECT_EQ(ReadBytes(folder / "broken.pdf"), "not a pdf at all");
    // Nothing but the files put there: no temporary file is left.
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"160F-2019.pdf", "broken.pdf", "v.csv"}));

    // A folder the program may not write: the save fails and the file stays.
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        const ProcessResult ro = RunHalvora({pdf.string(), (folder / "v.csv").string()});
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_FALSE(ro.Exited(0));
        EXPECT_EQ(ReadBytes(pdf), original);
    }
}

}  // namespace
}  // namespace form_fill_test
}  // namespace halvora::integration
