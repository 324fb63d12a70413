// The page commands judged by qpdf and poppler on the corpus: merged files and parts pass
// `qpdf --check`, hold the pages they should, each page's decoded content equals its source
// page's, and pdftoppm renders it pixel for pixel like its source (pages of files with optional
// content apart: the merged catalog drops it). ROTATE turns every page by 180 degrees. Groups of
// ten files (a file poppler does not open on its own); CI takes a sample, HALVORA_FULL_CORPUS=1
// all of them.
#include "corpus_files.h"
#include "json_value.h"
#include "picture_compare.h"
#include "png_image.h"
#include "qpdf_reference.h"
#include "reader_failures.h"
#include "subprocess.h"
#include "tool_worker.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>

namespace halvora::integration {
namespace pages_oracle_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Source {
    fs::path file;
    std::optional<std::string> password;
    std::string name;
};

std::vector<std::string> WithQpdfPassword(const std::optional<std::string>& pw, std::vector<std::string> args) {
    if (pw && !pw->empty()) args.insert(args.begin() + 1, "--password=" + *pw);
    return args;
}

bool QpdfAccepts(const Source& s) {
    return RunProcess(WithQpdfPassword(s.password, {"qpdf", "--check", s.file.string()}), 120s).Exited(0);
}

std::optional<std::vector<ReferencePage>> Pages(const fs::path& file, const std::optional<std::string>& pw) {
    const ProcessResult r = RunProcess(WithQpdfPassword(pw, {"qpdf", "--json", "--json-key=pages", "--json-key=qpdf",
                                                              "--decode-level=generalized", "--json-stream-data=inline",
                                                              file.string()}),
                                       300s);
    if (!r.Exited(0) && !r.Exited(3)) return std::nullopt;
    const auto json = ParseJson(r.out);
    std::string why;
    return json ? ReferencePages(*json, why) : std::nullopt;
}

// What qpdf says of a source file, asked once per process: every test of the suite starts from the
// same sample, and `qpdf --json` with the decoded streams inline is the costliest call. Sources are
// read, never written, so their answers do not change.
template <typename Value, typename Ask>
const Value& AskedOnce(const Source& s, Ask ask) {
    static std::mutex guard;
    static std::map<std::pair<std::string, std::optional<std::string>>, Value> known;
    const auto key = std::make_pair(s.file.string(), s.password);
    {
        const std::lock_guard lock(guard);
        const auto it = known.find(key);
        if (it != known.end()) return it->second;
    }
    Value value = ask();
    const std::lock_guard lock(guard);
    return known.try_emplace(key, std::move(value)).first->second;
}

bool SourceAccepted(const Source& s) {
    return AskedOnce<bool>(s, [&] { return QpdfAccepts(s); });
}

const std::optional<std::vector<ReferencePage>>& SourcePages(const Source& s) {
    return AskedOnce<std::optional<std::vector<ReferencePage>>>(s, [&] { return Pages(s.file, s.password); });
}

size_t SourcePageCount(const Source& s) { return SourcePages(s) ? SourcePages(s)->size() : 0; }

// The pages pdftoppm renders at 36 dpi, in order; only page `only` (1-based) when it is given.
std::vector<RgbImage> Render(const fs::path& file, const std::optional<std::string>& pw, const fs::path& folder,
                             bool annotations = false, std::optional<size_t> only = std::nullopt) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> args = {"pdftoppm", "-r", "36", "-png"};
    if (!annotations) args.push_back("-hide-annotations");
    if (only) args.insert(args.end(), {"-f", std::to_string(*only), "-l", std::to_string(*only)});
    if (pw && !pw->empty()) args.insert(args.end(), {"-upw", *pw});
    args.insert(args.end(), {file.string(), (folder / "p").string()});
    RunProcess(args, 600s);
    std::vector<fs::path> pngs;
    for (const auto& e : fs::directory_iterator(folder)) pngs.push_back(e.path());
    std::sort(pngs.begin(), pngs.end(), [](const fs::path& a, const fs::path& b) {
        return a.string().size() != b.string().size() ? a.string().size() < b.string().size() : a < b;
    });
    std::vector<RgbImage> out;
    for (const fs::path& p : pngs) out.push_back(ReadPngRgb(p).value_or(RgbImage{}));
    return out;
}

// Whether the catalog has optional content. It is asked of qpdf: in a file with object streams
// the catalog's bytes are compressed, and a search of the file's bytes misses it.
bool HasOptionalContent(const fs::path& file, const std::optional<std::string>& pw = {}) {
    const ProcessResult r = RunProcess(WithQpdfPassword(pw, {"qpdf", "--json", "--json-key=qpdf", "--json-stream-data=none",
                                                              file.string()}),
                                       300s);
    const auto json = ParseJson(r.out);
    const JsonValue* qpdf = json ? json->Get("qpdf") : nullptr;
    if (!qpdf || !qpdf->IsArray() || qpdf->items.size() < 2) return ReadBytes(file).find("/OCProperties") != std::string::npos;
    const JsonValue& objects = qpdf->items[1];
    const JsonValue* trailer = objects.Get("trailer");
    const JsonValue* root = trailer && trailer->Get("value") ? trailer->Get("value")->Get("/Root") : nullptr;
    const JsonValue* catalog = root && root->IsString() ? objects.Get("obj:" + root->text) : nullptr;
    const JsonValue* value = catalog ? catalog->Get("value") : nullptr;
    return value && value->Get("/OCProperties") != nullptr;
}

// The annotation objects a file holds, as qpdf lists its objects (every annotation has a /Rect).
int AnnotationObjects(const fs::path& file) {
    const ProcessResult r = RunProcess({"qpdf", "--json", "--json-key=qpdf", "--json-stream-data=none", file.string()}, 300s);
    const auto json = ParseJson(r.out);
    const JsonValue* qpdf = json ? json->Get("qpdf") : nullptr;
    if (!qpdf || !qpdf->IsArray() || qpdf->items.size() < 2) return -1;
    int n = 0;
    for (const auto& [key, object] : qpdf->items[1].members) {
        const JsonValue* value = object.Get("value");
        n += key != "trailer" && value && value->Get("/Rect") != nullptr;
    }
    return n;
}

// Source pages that pdftoppm draws otherwise than the page that is copied, with the reason judged
// against qpdf and mutool. A listed page that renders as its source fails the test until its
// entry is removed.
const std::map<std::string, std::string> kSourcePagesPopplerDrawsOtherwise = {
    {"qpdf/qpdf_qtest_qpdf_incremental-3.pdf page 1",
     "the update frees object 4, the page's only content stream: qpdf (which writes no content) and mutool (\"content "
     "stream is not a stream\") read a blank page, as the copy is; pdftoppm rebuilds the cross-reference table and "
     "draws the freed stream's \"Potato\""},
};

// Printed pages that pdftoppm draws otherwise than it draws their source page, with the reason
// judged against mutool. A listed page that comes out alike fails the test until its entry goes.
const std::map<std::string, std::string> kPrintedPagesPopplerDrawsOtherwise = {
    {"pdfjs/bitmap-halftone-skip-grid-template3.pdf page 1",
     "a JBIG2 halftone whose pattern dictionary pdftoppm refuses (\"Bad pattern bitmap\"): it draws the source "
     "white, mutool draws the halftone; at 36 dpi mutool's source and the printout (under pdftoppm and mutool alike) "
     "are 0.8 levels apart, pdftoppm's source 17.5 from mutool's"},
    {"pdfjs/bug946506.pdf page 1",
     "a landscape page of large bold slanted text over a yellow fill: the printout, a 150-dpi picture, drawn by "
     "pdftoppm at 36 dpi lies 8.4 to 9 levels from pdftoppm's drawing of the source, 5.1 from mutool's, and mutool's "
     "and pdftoppm's drawings of the source lie 5.2 apart; at 100 dpi this program draws the page 4.1 levels from "
     "pdftoppm and 2.7 from mutool"},
    {"pdfjs/issue16038.pdf page 1",
     "a 73 x 39 pt page of two squares hatched by tiling patterns of 0.4 pt lines 3 pt apart: at 36 dpi the readers "
     "draw the source 73 levels apart from each other (pdftoppm and mutool), as the hatching falls on the pixels; at "
     "600 dpi pdftoppm, mutool and this program draw it within 6 levels of each other"},
};

// One page expected in a written file: which source page it copies.
struct Expected {
    const Source* source;
    size_t page;  // 0-based
};

class PagesOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(HALVORA_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
        if (!ToolPresent("qpdf") || !ToolPresent("pdftoppm")) GTEST_SKIP() << "qpdf or poppler-utils absent";
        scratch_ = ScratchFolder("pages-oracle");
        ASSERT_FALSE(scratch_.empty());
    }
    void TearDown() override {
        if (!scratch_.empty()) fs::remove_all(scratch_);
    }

    // Corpus files qpdf accepts, with their passwords (those without a known password left out).
    std::vector<Source> Accepted(size_t every) {
        std::vector<Source> all;
        for (const fs::path& f : CorpusFiles(HALVORA_CORPUS_DIR, every)) {
            const std::string name = CorpusName(f);
            if (ReadBytes(f).find("/Encrypt") != std::string::npos && !CorpusPassword(name)) continue;
            // Sources poppler does not finish reading: it could judge no page of theirs.
            if (ReaderFailsOn("pdfinfo", name) || ReaderFailsOn("pdftoppm", name)) continue;
            all.push_back({f, CorpusPassword(name), name});
        }
        std::vector<char> ok(all.size(), 0);
        std::vector<fs::path> files;
        for (const Source& s : all) files.push_back(s.file);
        ForEachFile(files, [&](size_t i) { ok[i] = SourceAccepted(all[i]) && SourcePages(all[i]).has_value(); });
        std::vector<Source> accepted;
        for (size_t i = 0; i < all.size(); ++i) {
            if (ok[i]) accepted.push_back(all[i]);
        }
        return accepted;
    }

    // The pages tool's run; its JSON report.
    ProcessResult RunPages(const std::vector<std::string>& args, const std::vector<const Source*>& passwords = {}) {
        std::vector<std::string> argv = {HALVORA_PAGES_PATH};
        if (!passwords.empty()) {
            const fs::path list = scratch_ / "passwords.txt";
            std::ofstream f(list);
            for (const Source* s : passwords) {
                if (s->password) f << s->file.string() << "|" << *s->password << "\n";
            }
            argv.insert(argv.end(), {"--passwords", list.string()});
        }
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, 900s);
    }

    // The written file against the pages it should hold; failures name the source.
    void Judge(const fs::path& out, const std::vector<Expected>& want, const std::optional<std::string>& outpw = {}) {
        SCOPED_TRACE(out.filename().string());
        ASSERT_TRUE(RunProcess(WithQpdfPassword(outpw, {"qpdf", "--check", out.string()}), 300s).Exited(0))
            << "qpdf --check fails";
        const auto pages = Pages(out, outpw);
        ASSERT_TRUE(pages.has_value());
        ASSERT_EQ(pages->size(), want.size());
        const std::vector<RgbImage> pictures = Render(out, outpw, scratch_ / "out");
        ASSERT_EQ(pictures.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const Source* s = want[i].source;
            const std::string key = s->file.string();
            if (!sourcepictures_.count(key)) {
                sourcepictures_[key] = Render(s->file, s->password, scratch_ / "source");
                optionalcontent_[key] = HasOptionalContent(s->file, s->password);
            }
            static const std::vector<ReferencePage> kNone;
            const auto& sp = SourcePages(*s) ? *SourcePages(*s) : kNone;
            ASSERT_LT(want[i].page, sp.size()) << s->name;
            const ReferencePage& a = (*pages)[i];
            const ReferencePage& b = sp[want[i].page];
            if (a.contentknown && b.contentknown) {
                EXPECT_TRUE(a.content == b.content || a.contentlineends == b.contentlineends)
                    << s->name << " page " << want[i].page + 1 << ": the decoded content differs";
            }
            if (optionalcontent_[key] || want[i].page >= sourcepictures_[key].size()) continue;
            const std::string page = s->name + " page " + std::to_string(want[i].page + 1);
            const auto listed = kSourcePagesPopplerDrawsOtherwise.find(page);
            const RgbImage& source = sourcepictures_[key][want[i].page];
            if (PixelsThatDiffer(pictures[i], source) == 0) {
                EXPECT_EQ(listed, kSourcePagesPopplerDrawsOtherwise.end()) << page << " renders as its source now: remove its entry";
                continue;
            }
            // pdftoppm carries state from page to page within one run: a page whose fonts it
            // substitutes may come out differently after other files' pages (issue13916 does, in
            // qpdf's own merge too), or before them, in the source's own run. Such a page is
            // judged rendered on its own, against its source page rendered on its own.
            const std::vector<RgbImage> alone = Render(out, outpw, scratch_ / "alone", false, i + 1);
            const bool same = alone.size() == 1 && (PixelsThatDiffer(alone[0], source) == 0 || [&] {
                const auto first = Render(s->file, s->password, scratch_ / "sourcealone", false, want[i].page + 1);
                return first.size() == 1 && PixelsThatDiffer(alone[0], first[0]) == 0;
            }());
            if (listed != kSourcePagesPopplerDrawsOtherwise.end()) {
                EXPECT_FALSE(same) << page << " renders as its source now: remove its entry";
                std::cout << "  drawn otherwise by pdftoppm, listed: " << page << " [" << listed->second << "]\n";
                continue;
            }
            EXPECT_TRUE(same) << page << " renders differently";
        }
    }

    // Judge's renders of the sources and whether they have optional content, by file: a test that
    // judges several results of one source renders it once, and drops them before the next.
    void ForgetSources() {
        sourcepictures_.clear();
        optionalcontent_.clear();
    }

    fs::path scratch_;
    std::map<std::string, std::vector<RgbImage>> sourcepictures_;
    std::map<std::string, bool> optionalcontent_;
};

size_t Every() { return std::getenv("HALVORA_FULL_CORPUS") ? 1 : 15; }

// Whether poppler opens the file at all (pdfinfo).
bool PopplerOpens(const Source& s) {
    std::vector<std::string> args = {"pdfinfo"};
    if (s.password && !s.password->empty()) args.insert(args.end(), {"-upw", *s.password});
    args.push_back(s.file.string());
    return RunProcess(args, 120s).Exited(0);
}

TEST_F(PagesOracle, AddedFilesTenAtATime) {
    const std::vector<Source> accepted = Accepted(Every());
    ASSERT_FALSE(accepted.empty());
    // A file poppler does not open is merged on its own: its pages cannot be judged by pixels,
    // and poppler may stop at them in a merged file and render every later page wrongly
    // (bug1978317's page of 32768 annotations does that, in qpdf's own merge too).
    std::vector<char> opens(accepted.size(), 0);
    std::vector<fs::path> paths;
    for (const Source& s : accepted) paths.push_back(s.file);
    ForEachFile(paths, [&](size_t i) { opens[i] = PopplerOpens(accepted[i]); });
    std::vector<Source> files;
    std::vector<size_t> groups;  // where each group starts in files
    for (size_t i = 0; i < accepted.size(); ++i) {
        if (!opens[i]) continue;
        if (files.size() % 10 == 0) groups.push_back(files.size());
        files.push_back(accepted[i]);
    }
    for (size_t i = 0; i < accepted.size(); ++i) {
        if (opens[i]) continue;
        groups.push_back(files.size());
        files.push_back(accepted[i]);
    }
    groups.push_back(files.size());
    for (size_t k = 0; k + 1 < groups.size(); ++k) {
        const size_t g = groups[k];
        std::vector<std::string> args = {"-", (scratch_ / "merged.pdf").string(), "add"};
        std::vector<const Source*> group;
        std::vector<Expected> want;
        for (size_t i = g; i < groups[k + 1]; ++i) {
            const Source& s = files[i];
            group.push_back(&s);
            args.push_back(s.file.string());
            const size_t n = SourcePageCount(s);
            for (size_t p = 0; p < n; ++p) want.push_back({&s, p});
        }
        const ProcessResult r = RunPages(args, group);
        ASSERT_TRUE(r.Exited(0)) << "group from " << files[g].name << ": " << r.out;
        ForgetSources();
        Judge(scratch_ / "merged.pdf", want);
    }
}

TEST_F(PagesOracle, ExtractSplitAndDeleteOnMultiPageFiles) {
    std::vector<Source> files = Accepted(Every());
    int done = 0;
    for (const Source& s : files) {
        const size_t n = SourcePageCount(s);
        if (n < 3 || n > 60) continue;
        ForgetSources();
        SCOPED_TRACE(s.name);
        // Pages 1 and 3 extracted; page 2 on its own file; page 2 deleted. An encrypted source
        // gives encrypted files that open with its password.
        std::vector<std::string> pw;
        if (s.password) pw = {"--password", *s.password};
        auto args = [&pw](std::vector<std::string> a) {
            a.insert(a.begin() + 2, pw.begin(), pw.end());
            return a;
        };
        ASSERT_TRUE(RunPages(args({s.file.string(), (scratch_ / "ex.pdf").string(), "extract", "1,3"})).Exited(0));
        Judge(scratch_ / "ex.pdf", {{&s, 0}, {&s, 2}}, s.password);
        ASSERT_TRUE(RunPages(args({s.file.string(), (scratch_ / "part.pdf").string(), "split", "2"})).Exited(0));
        Judge(scratch_ / "part2.pdf", {{&s, 1}}, s.password);
        ASSERT_TRUE(RunPages(args({s.file.string(), (scratch_ / "del.pdf").string(), "delete", "2"})).Exited(0));
        std::vector<Expected> rest;
        for (size_t p = 0; p < n; ++p) {
            if (p != 1) rest.push_back({&s, p});
        }
        Judge(scratch_ / "del.pdf", rest, s.password);
        if (++done >= (std::getenv("HALVORA_FULL_CORPUS") ? 1000 : 4)) break;
    }
    EXPECT_GT(done, 0);
}

// A form on nine pages split into single pages: each part renders its page and carries the
// annotations qpdf's own split gives that page, not the widgets of every page the form lists.
TEST_F(PagesOracle, SplitPartsCarryOnlyTheirOwnAnnotations) {
    const Source s{fs::path(HALVORA_CORPUS_DIR) / "qpdf" / "qpdf_qtest_qpdf_manual-appearances.pdf", std::nullopt,
                   "qpdf/qpdf_qtest_qpdf_manual-appearances.pdf"};
    ASSERT_TRUE(fs::exists(s.file));
    const size_t n = Pages(s.file, s.password).value_or(std::vector<ReferencePage>{}).size();
    ASSERT_EQ(n, 9u);
    ASSERT_TRUE(RunPages({s.file.string(), (scratch_ / "part.pdf").string(), "split", "1-9"}).Exited(0));
    ASSERT_TRUE(RunProcess({"qpdf", "--split-pages", s.file.string(), (scratch_ / "q.pdf").string()}, 300s).Exited(0));
    for (size_t p = 1; p <= n; ++p) {
        const fs::path ours = scratch_ / ("part" + std::to_string(p) + ".pdf");
        Judge(ours, {{&s, p - 1}});
        const int theirs = AnnotationObjects(scratch_ / ("q-" + std::to_string(p) + ".pdf"));
        ASSERT_GE(theirs, 0) << "qpdf's part " << p;
        EXPECT_EQ(AnnotationObjects(ours), theirs) << "part " << p;
    }
}

// Each page's label as qpdf works it out (style, prefix and number), page by page.
std::vector<std::string> PageLabels(const fs::path& file) {
    const ProcessResult r = RunProcess({"qpdf", "--json", "--json-key=pages", file.string()}, 60s);
    const std::optional<JsonValue> json = ParseJson(r.out);
    const JsonValue* pages = json ? json->Get("pages") : nullptr;
    std::vector<std::string> labels;
    if (pages == nullptr || !pages->IsArray()) return labels;
    for (const JsonValue& page : pages->items) {
        std::string text;
        if (const JsonValue* label = page.Get("label"); label != nullptr && label->IsObject()) {
            for (const auto& [key, value] : label->members) {
                text += key + "=" + (value.IsNumber() ? std::to_string(static_cast<int64_t>(value.number)) : value.text) + " ";
            }
        }
        labels.push_back(text.empty() ? "none" : text);
    }
    return labels;
}

// Parts keep the labels their pages had (prefixes, roman numbers, ranges cut in the middle) and
// carry no other part's label tree.
TEST_F(PagesOracle, PartsKeepTheLabelsOfTheirPages) {
    const fs::path source = fs::path(HALVORA_CORPUS_DIR) / "qpdf" / "examples_qtest_bookmarks_5.pdf";
    ASSERT_TRUE(fs::exists(source));
    const std::vector<std::string> whole = PageLabels(source);
    ASSERT_EQ(whole.size(), 30u);
    struct Case {
        const char* command;
        const char* pages;
        std::vector<size_t> kept;  // 0-based source pages of the one part checked
    };
    for (const Case& c : {Case{"extract", "4,5,10,11,12,30", {3, 4, 9, 10, 11, 29}}, Case{"extract", "13", {12}},
                          Case{"split", "11", {10}}}) {
        SCOPED_TRACE(std::string(c.command) + " " + c.pages);
        const fs::path out = scratch_ / (std::string(c.command) + ".pdf");
        ASSERT_TRUE(RunPages({source.string(), out.string(), c.command, c.pages}).Exited(0));
        const fs::path part = std::string(c.command) == "split" ? scratch_ / (std::string(c.command) + c.pages + ".pdf") : out;
        EXPECT_TRUE(RunProcess({"qpdf", "--check", part.string()}, 60s).Exited(0));
        std::vector<std::string> want;
        for (const size_t p : c.kept) want.push_back(whole[p]);
        EXPECT_EQ(PageLabels(part), want);
    }
}

// Pages moved in the page list (and one marked deleted) take their labels to their new places.
TEST_F(PagesOracle, MovedPagesTakeTheirLabelsAlong) {
    const fs::path source = fs::path(HALVORA_CORPUS_DIR) / "qpdf" / "examples_qtest_bookmarks_5.pdf";
    ASSERT_TRUE(fs::exists(source));
    const std::vector<std::string> whole = PageLabels(source);
    ASSERT_EQ(whole.size(), 30u);
    struct Case {
        std::vector<std::string> commands;
        size_t marked;  // 1-based row left out by the save, 0 none
    };
    const std::vector<Case> cases{
        {{"select", "1", "end", "select", "12", "drop", "3"}, 0},  // into and out of ranges
        {{"select", "30", "start", "select", "22", "up", "2"}, 0},  // the last page first, a range cut
        {{"select", "3", "down", "1", "select", "7", "mark"}, 7},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.commands) trace += a + " ";
        SCOPED_TRACE(trace);
        const fs::path out = scratch_ / "moved.pdf";
        std::vector<std::string> argv{HALVORA_PAGELIST_PATH, source.string(), out.string()};
        argv.insert(argv.end(), c.commands.begin(), c.commands.end());
        const ProcessResult r = RunTool(argv, 300s);
        ASSERT_TRUE(r.Exited(0)) << r.out;
        const std::optional<JsonValue> json = ParseJson(r.out);
        ASSERT_TRUE(json && json->Get("order") && json->Get("order")->IsArray()) << r.out;
        std::vector<std::string> want;
        size_t row = 0;
        for (const JsonValue& from : json->Get("order")->items) {
            if (++row == c.marked) continue;
            want.push_back(whole.at(static_cast<size_t>(from.number) - 1));
        }
        EXPECT_TRUE(RunProcess({"qpdf", "--check", out.string()}, 60s).Exited(0));
        EXPECT_EQ(PageLabels(out), want);
    }
}

// Inserting pages goes through a merge: the document's pages keep their labels, and the pages of
// a file without labels are numbered as that file numbered them.
TEST_F(PagesOracle, InsertedPagesKeepEveryLabel) {
    const fs::path source = fs::path(HALVORA_CORPUS_DIR) / "qpdf" / "examples_qtest_bookmarks_5.pdf";
    const fs::path unlabelled = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "tracemonkey.pdf";
    ASSERT_TRUE(fs::exists(source) && fs::exists(unlabelled));
    const std::vector<std::string> whole = PageLabels(source);
    ASSERT_EQ(whole.size(), 30u);
    const size_t inserted = PageLabels(unlabelled).size();
    ASSERT_GT(inserted, 1u);
    const fs::path out = scratch_ / "inserted.pdf";
    ASSERT_TRUE(RunPages({source.string(), out.string(), "insert", "3", unlabelled.string()}).Exited(0));
    std::vector<std::string> want(whole.begin(), whole.begin() + 2);
    for (size_t k = 1; k <= inserted; ++k) want.push_back("/S=/D /St=" + std::to_string(k) + " ");
    want.insert(want.end(), whole.begin() + 2, whole.end());
    EXPECT_TRUE(RunProcess({"qpdf", "--check", out.string()}, 60s).Exited(0));
    EXPECT_EQ(PageLabels(out), want);
}

TEST_F(PagesOracle, AnUnknownPasswordLeavesThatFileOut) {
    const fs::path locked = fs::path(HALVORA_CORPUS_DIR) / "qpdf" / "qpdf_qtest_qpdf_enc-R3,V2,U=view,O=master.pdf";
    const fs::path open = fs::path(HALVORA_CORPUS_DIR) / "qpdf" / "examples_qtest_bookmarks_1.pdf";
    if (!fs::exists(locked) || !fs::exists(open)) GTEST_SKIP() << "corpus files absent";
    const Source wrong{locked, std::string("not-the-password"), "locked"};
    const ProcessResult r = RunPages({"-", (scratch_ / "m.pdf").string(), "add", open.string(), locked.string()}, {&wrong});
    EXPECT_TRUE(r.Exited(1)) << r.out;
    EXPECT_NE(r.out.find("enc-R3,V2,U=view,O=master.pdf"), std::string::npos) << r.out;
    const Source ok{open, std::nullopt, "open"};
    const size_t n = Pages(open, std::nullopt).value_or(std::vector<ReferencePage>{}).size();
    std::vector<Expected> want;
    for (size_t p = 0; p < n; ++p) want.push_back({&ok, p});
    Judge(scratch_ / "m.pdf", want);
    // With the password the file is merged in plain form.
    const Source right{locked, std::string("view"), "locked"};
    ASSERT_TRUE(RunPages({"-", (scratch_ / "m2.pdf").string(), "add", locked.string()}, {&right}).Exited(0));
    want.clear();
    const size_t lockedpages = Pages(locked, right.password).value_or(std::vector<ReferencePage>{}).size();
    for (size_t p = 0; p < lockedpages; ++p) want.push_back({&right, p});
    Judge(scratch_ / "m2.pdf", want);
}

// Each picture turned by 180 degrees.
RgbImage Turned(const RgbImage& a) {
    RgbImage t = a;
    const size_t n = static_cast<size_t>(a.width) * a.height;
    for (size_t i = 0; i < n; ++i) std::copy_n(&a.rgb[3 * (n - 1 - i)], 3, &t.rgb[3 * i]);
    return t;
}

std::string RotateValues(const fs::path& file, const std::optional<std::string>& pw) {
    std::string rotations;
    for (const ReferencePage& p : Pages(file, pw).value_or(std::vector<ReferencePage>{})) rotations += std::to_string(p.rotate) + " ";
    return rotations;
}

TEST_F(PagesOracle, RotateTurnsEveryPageAndSavesOverTheFile) {
    int done = 0;
    for (const Source& s : Accepted(Every() * 2)) {
        if (s.password) continue;
        const auto& before = SourcePages(s);
        if (!before || before->empty()) continue;  // ROTATE refuses a file without pages
        SCOPED_TRACE(s.name);
        const fs::path copy = scratch_ / "rotate.pdf";
        fs::copy_file(s.file, copy, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(RunProcess({ProgramPath(), "ROTATE", copy.string()}, 600s).Exited(0));
        ASSERT_TRUE(RunProcess({"qpdf", "--check", copy.string()}, 300s).Exited(0));
        std::string want;
        for (const ReferencePage& p : *before) want += std::to_string((p.rotate + 180) % 360) + " ";
        EXPECT_EQ(RotateValues(copy, std::nullopt), want);
        // The save writes annotations from their records: their pixels are the annotation tests'.
        if (!HasOptionalContent(s.file) && ReadBytes(s.file).find("/Annots") == std::string::npos) {
            const std::vector<RgbImage> a = Render(s.file, s.password, scratch_ / "a");
            const std::vector<RgbImage> b = Render(copy, std::nullopt, scratch_ / "b");
            if (a.empty()) {
                // poppler's failure on the source is not ours: its pages were counted by qpdf.
                std::cout << "  pixels not compared: pdftoppm draws no page of " << s.name << "\n";
                ++done;
                continue;
            }
            ASSERT_EQ(a.size(), b.size());
            // Anti-aliased edges of a turned page may fall a pixel apart.
            const auto alike = [](const RgbImage& x, const RgbImage& y) {
                return NeighbourMismatch(x, y) < 0.02 || MeanAbsDifference(x, y) <= 8.0;
            };
            std::vector<RgbImage> qpdfs;
            for (size_t i = 0; i < a.size(); ++i) {
                if (alike(Turned(a[i]), b[i])) continue;
                // poppler samples a picture differently on a turned page, which on one-pixel noise
                // changes most pixels: such a page must then look as qpdf's own turned copy does.
                if (qpdfs.empty()) {
                    const fs::path turned = scratch_ / "qpdf_rotate.pdf";
                    const ProcessResult q = RunProcess({"qpdf", "--rotate=+180", s.file.string(), turned.string()}, 300s);
                    ASSERT_TRUE(q.Exited(0) || q.Exited(3)) << "qpdf --rotate";
                    qpdfs = Render(turned, std::nullopt, scratch_ / "q");
                    ASSERT_EQ(qpdfs.size(), a.size());
                }
                EXPECT_TRUE(alike(qpdfs[i], b[i])) << "page " << i + 1;
            }
        }
        ++done;
    }
    EXPECT_GT(done, 0);
    // A file that does not open, and one that cannot be written over, fail and stay as they were.
    const fs::path junk = scratch_ / "junk.pdf";
    std::ofstream(junk) << "no pdf";
    EXPECT_TRUE(RunProcess({ProgramPath(), "ROTATE", junk.string()}, 60s).Exited(1));
    EXPECT_EQ(ReadBytes(junk), "no pdf");
    EXPECT_TRUE(RunProcess({ProgramPath(), "ROTATE", (scratch_ / "missing.pdf").string()}, 60s).Exited(1));
    // A folder nothing can be written into (immutable; skipped where chattr cannot do that).
    const fs::path folder = scratch_ / "locked";
    fs::create_directories(folder);
    const fs::path file = folder / "a.pdf";
    fs::copy_file(fs::path(HALVORA_CORPUS_DIR) / "qpdf" / "examples_qtest_bookmarks_1.pdf", file);
    const std::string bytes = ReadBytes(file);
    if (RunProcess({"chattr", "+i", folder.string()}, 30s).Exited(0)) {
        EXPECT_TRUE(RunProcess({ProgramPath(), "ROTATE", file.string()}, 60s).Exited(1));
        RunProcess({"chattr", "-i", folder.string()}, 30s);
        EXPECT_EQ(ReadBytes(file), bytes);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// The pictures pdfimages lists: width and height of each, by page.
std::vector<std::array<int, 3>> ListedPictures(const fs::path& file) {
    const ProcessResult r = RunProcess({"pdfimages", "-list", file.string()}, 120s);
    std::vector<std::array<int, 3>> out;
    std::istringstream in(r.out);
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i < 2) continue;  // the heading and its rule
        std::istringstream fields(line);
        int page = 0, num = 0, w = 0, h = 0;
        std::string type;
        if (fields >> page >> num >> type >> w >> h) out.push_back({page, w, h});
    }
    return out;
}

TEST_F(PagesOracle, PrintingToThePdfHook) {
    if (!ToolPresent("pdfimages")) GTEST_SKIP() << "pdfimages absent";
    int done = 0;
    for (const Source& s : Accepted(Every() * 3)) {
        // Annotations are painted by their own painters, which poppler's may not match: files
        // with them are left to the annotation tests.
        const std::string bytes = ReadBytes(s.file);
        if (s.password || HasOptionalContent(s.file) || bytes.find("/Annots") != std::string::npos) continue;
        const auto& pages = SourcePages(s);
        if (!pages || pages->empty() || pages->size() > 20) continue;
        SCOPED_TRACE(s.name);
        const fs::path out = scratch_ / "printed.pdf";
        fs::remove(out);
        setenv("HALVORA_PRINT_TO_PDF", out.string().c_str(), 1);
        const ProcessResult r = RunProcess({ProgramPath(), "PRINT", s.file.string()}, 600s);
        unsetenv("HALVORA_PRINT_TO_PDF");
        // Pages with an empty box are skipped and fail the run; the corpus pages have boxes.
        ASSERT_TRUE(r.Exited(0));
        const auto printed = ListedPictures(out);
        ASSERT_EQ(printed.size(), pages->size());
        // The printout holds the annotations' appearances: the source is rendered with them.
        const std::vector<RgbImage> a = Render(s.file, std::nullopt, scratch_ / "a", true);
        const std::vector<RgbImage> b = Render(out, std::nullopt, scratch_ / "b");
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < pages->size(); ++i) {
            const ReferencePage& p = (*pages)[i];
            EXPECT_EQ(printed[i][0], static_cast<int>(i + 1));
            // 150 dpi on a 96-dpi screen: 156 %, no fit, no margins (the large-page rule aside).
            const double w = p.media[2] - p.media[0], h = p.media[3] - p.media[1];
            if (w * 156.25 / 100 < 5000) {
                const bool turned = p.rotate == 90 || p.rotate == 270;
                const int bw = static_cast<int>(std::nearbyint(w * 96 / 72 * 1.56));
                const int bh = static_cast<int>(std::nearbyint(h * 96 / 72 * 1.56));
                EXPECT_EQ(printed[i][1], turned ? bh : bw) << "page " << i + 1;
                EXPECT_EQ(printed[i][2], turned ? bw : bh) << "page " << i + 1;
            }
            const std::string page = s.name + " page " + std::to_string(i + 1);
            const double mean = MeanAbsDifference(a[i], b[i]);
            const auto listed = kPrintedPagesPopplerDrawsOtherwise.find(page);
            if (listed == kPrintedPagesPopplerDrawsOtherwise.end()) {
                EXPECT_LE(mean, 8.0) << "page " << i + 1;
            } else if (mean > 8.0) {
                std::cout << "  printout drawn otherwise " << page << ": mean difference " << mean << " ["
                          << listed->second << "]\n";
            } else {
                ADD_FAILURE() << page << " is printed as pdftoppm draws its source now: remove its entry";
            }
        }
        if (++done >= 3) break;
    }
    EXPECT_GT(done, 0);
    // Without that hook a printer must exist: an unknown one fails the run.
    const fs::path any = fs::path(HALVORA_CORPUS_DIR) / "qpdf" / "examples_qtest_bookmarks_1.pdf";
    EXPECT_TRUE(RunProcess({ProgramPath(), "PRINTTO", any.string(), "no-such-printer-here"}, 120s).Exited(1));
    // With CUPS and its PDF queue the job goes through.
    if (RunProcess({"lpstat", "-p", "PDF"}, 30s).Exited(0)) {
        EXPECT_TRUE(RunProcess({ProgramPath(), "PRINTTO", any.string(), "PDF"}, 300s).Exited(0));
    }
}

}  // namespace
}  // namespace pages_oracle_test
}  // namespace halvora::integration
