// "Export as text file...": the file holds every page's lines, written page by page as the
// pages are laid out, with the same bytes as the whole document's layout; it and the table export
// hold no page whole.
#include "export/text_export.h"

#include "dxf_test_support.h"
#include "edit/pdf_builder.h"
#include "export/csv_table.h"
#include "export/csv_text.h"
#include "export/export_pages.h"
#include "export/record_text.h"
#include "export/text_layout.h"
#include "foundation/utf.h"
#include "pdf/content/placed_form_text.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <tuple>

namespace halvora::testing {
namespace {

class TextExportTest : public DxfDocumentTest {
protected:
    // Pages of the given contents, each 200 points high.
    void SetPages(const std::vector<std::string>& contents) {
        while (doc.pages.count < contents.size()) doc.pages.Add();
        for (size_t i = 0; i < contents.size(); ++i) {
            TPageRec& p = doc.pages[i];
            p.pagebox = TPageBox{0, 0, 300, 200};
            p.mediabox = p.pagebox;
            SetContent(contents[i], static_cast<int>(i + 1));
        }
    }

    // The document's lines laid out in one piece, as the file must hold them.
    std::string WholeLayout() {
        TextLines lines;
        LayoutDocumentText(doc, TextLayoutOptions{}, lines);
        std::string out;
        for (const std::u16string& l : lines) out += ToUtf8(l) + "\n";
        return out;
    }

    std::string ReadBack(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(TextExportTest, PagesStreamedToTheFileKeepTheWholeLayout) {
    // A page ending on a filled line, an empty page, a page starting at its very top (no empty
    // line before it, so only the page break parts it from the line before), and a last page.
    SetPages({
        "BT /F1 10 Tf 20 180 Td (first page) Tj 0 -40 Td (its last line) Tj ET",
        "",
        "BT /F1 10 Tf 20 195 Td (top of page three) Tj 0 -12 Td (and more) Tj ET",
        "BT /F1 10 Tf 40 100 Td (end) Tj ET",
    });
    const std::string expected = WholeLayout();
    ASSERT_NE(expected.find("first page"), std::string::npos);

    const std::filesystem::path file = folder / "out.txt";
    ASSERT_TRUE(ExportTextFile(doc, file.string(), TextLayoutOptions{}));
    const std::string text = ReadBack(file);
    EXPECT_EQ(text, expected);
    const size_t last = text.find("its last line"), top = text.find("top of page three"), end = text.find("end");
    ASSERT_NE(top, std::string::npos);
    EXPECT_LT(last, top);
    EXPECT_LT(top, end);
    // Page three starts on a line of its own: only blanks lie between its text and the line end.
    EXPECT_EQ(text[text.find_last_not_of(' ', top - 1)], '\n');
}

// The resident kilobytes of the mapping that holds addr, from /proc/self/smaps; nullopt when addr
// is in no file mapping (a file read into memory).
std::optional<long> ResidentKbOfMapping(const void* addr) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(addr);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to && line.find('/') != std::string::npos;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::stol(line.substr(4));
        }
    }
    return std::nullopt;
}

// A long document is written holding one page at a time: once a page's lines are laid out, none
// of its records and no page's decoded content is left, and the file's pages read for the pages
// written are given back every few pages and after the last. Content as the file gives it is read
// again when wanted; a page whose content was changed keeps its bytes.
TEST(TextExportStreaming, EachPageIsLetGoOnceItsTextIsLaidOut) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("halvora-text-stream-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "three.pdf";
    std::ofstream(file, std::ios::binary) << BuildPdf({"BT /F1 12 Tf 20 150 Td (alpha one) Tj ET",
                                                       "BT /F1 12 Tf 20 150 Td (beta two) Tj ET",
                                                       "BT /F1 12 Tf 20 150 Td (gamma three) Tj ET"});
    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    ASSERT_TRUE(openthePDFnow(*doc, file.string()));
    ASSERT_EQ(doc->pages.count, 3u);

    // Page 2 edited: its content is the document's own now, not the file's.
    TPageRec& edited = doc->pages[1];
    ASSERT_TRUE(LoadPageContent(*doc, edited));
    const std::string changed = "BT /F1 12 Tf 20 150 Td (beta edited) Tj ET";
    edited.content.assign(changed.begin(), changed.end());
    edited.contentlen = static_cast<int32_t>(changed.size());
    edited.contentchanged = true;

    const auto layout = [&] {
        TextLines lines;
        std::vector<std::string> held;
        std::vector<long> resident;
        LayoutDocumentText(*doc, TextLayoutOptions{}, lines, [&](TextLines&) {
            if (const std::optional<long> kb = ResidentKbOfMapping(doc->fb.FileBytes().data())) resident.push_back(*kb);
            std::string h = "records " + std::to_string(doc->texte.count) + ", content of";
            for (uint32_t i = 0; i < doc->pages.count; ++i) {
                if (!doc->pages[i].content.empty()) h += " " + std::to_string(i + 1);
            }
            held.push_back(h);
        });
        return std::tuple{ToUtf8(JoinLines(lines)), held, resident};
    };
    const auto [text, held, resident] = layout();
    EXPECT_EQ(held, std::vector<std::string>(3, "records 0, content of 2"));
    // The file is mapped where leases are to be had (a local folder): the small file's pages stay
    // while its first pages are written and are given back after the last.
    if (!resident.empty()) {
        ASSERT_EQ(resident.size(), 3u);
        EXPECT_GT(resident[0], 0);
        EXPECT_EQ(resident[2], 0);
    }
    const size_t one = text.find("alpha one"), two = text.find("beta edited"), three = text.find("gamma three");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(three, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    EXPECT_EQ(text.find("beta two"), std::string::npos);
    EXPECT_EQ(std::string(edited.content.begin(), edited.content.end()), changed);
    EXPECT_TRUE(edited.contentchanged);

    // The pages let go are decoded again, to the same text.
    EXPECT_EQ(std::get<0>(layout()), text);
    doc.reset();
    std::filesystem::remove_all(folder);
}

// After which pages the file's pages are given back: every page whose file share may have reached
// 512 KB since the last time, counting at least 64 KB a page, and the last page.
TEST(TextExportStreaming, TheFilesPagesAreGivenBackEveryFewPages) {
    struct Case {
        size_t bytes;
        uint32_t pages;
        std::vector<int32_t> givenback;  // among pages 1..min(pages, 20)
    };
    const Case cases[] = {
        // A long manual of small pages: every eighth page, and the last.
        {4'250'000, 1321, {8, 16}},
        {4'000, 12, {8, 12}},
        // 100 KB a page: every fifth.
        {1'000'000, 10, {5, 10}},
        // Pages of half a megabyte or more: each.
        {2'000'000, 3, {1, 2, 3}},
        {524'288 * 4, 4, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, " + std::to_string(c.pages) + " pages");
        HeadlessServices hs;
        DocumentState doc(hs.services());
        doc.fb.Load(std::vector<uint8_t>(c.bytes));
        while (doc.pages.count < c.pages) doc.pages.Add();
        std::vector<int32_t> givenback;
        for (int32_t page = 1; page <= static_cast<int32_t>(std::min<uint32_t>(c.pages, 20)); ++page) {
            if (GiveBackFilePagesAfter(doc, page)) givenback.push_back(page);
        }
        EXPECT_EQ(givenback, c.givenback);
        EXPECT_TRUE(GiveBackFilePagesAfter(doc, static_cast<int32_t>(c.pages)));
    }
}

// Asked at every few thousand tokens of content whether to stop: notes the most records the
// document holds at those moments, in its page list and in the interpreter's working list.
class RecordWatchingProgress final : public Progress {
public:
    void step(int) override {}
    void status(std::u16string_view) override {}
    bool cancelled() const override {
        if (doc) {
            ++polls;
            most = std::max<size_t>(most, doc->texte.count + doc->Ltexte.count);
        }
        return false;
    }

    const DocumentState* doc = nullptr;
    mutable int polls = 0;
    mutable size_t most = 0;
};

// A page of 1500 words, each shown on its own and distinct from every other page's, with
// drawings, saved states and a placed picture among them.
std::string LongPage(int page) {
    std::string c = "q 10 0 0 10 150 150 cm /Im1 Do Q 1 w\n";
    for (int k = 0; k < 1500; ++k) {
        const int x = 5 + (k % 6) * 32, y = 195 - (k / 6) % 48 * 4;
        c += "q 0 0 m " + std::to_string(x) + " " + std::to_string(y) + " l S Q BT /F1 3 Tf " + std::to_string(x) +
             " " + std::to_string(y) + " Td (p" + std::to_string(page) + "w" + std::to_string(k) + ") Tj ET\n";
    }
    return c;
}

// The whole-document text and table exports take a page's text records as the interpreter makes
// them, so they never hold them all, however long the page; their files are what the pages
// interpreted whole give, one after the other, and a page they let go is read again whole when next
// asked for.
TEST(TextExportStreaming, ALongPageIsWrittenWithoutHoldingItsRecords) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("halvora-text-long-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "long.pdf";
    std::ofstream(file, std::ios::binary) << BuildPdf({LongPage(1), LongPage(2), LongPage(3)});

    // Each page interpreted whole, then laid out and made into rows: what the files must hold.
    HeadlessServices refservices;
    DocumentState reference(refservices.services());
    ASSERT_TRUE(openthePDFnow(reference, file.string()));
    ASSERT_EQ(reference.pages.count, 3u);
    TextLines lines;
    CsvBytes csv;
    {
        FaceMeasure measure(TextLayoutOptions{}.family, false, false);
        TextLayout layout(measure, TextLayoutOptions{}.dpi, lines);
        for (int32_t page = 1; page <= 3; ++page) {
            ASSERT_TRUE(InterpretPageAfresh(reference, page));
            const auto shows = std::count_if(reference.texte.begin(), reference.texte.end(),
                                             [](const ttext& t) { return t.objtyp == kObjText; });
            ASSERT_EQ(shows, 1500);
            layout.LayoutPage(PageLayoutRuns(reference, page, false, false), 200, true);
            for (const std::u16string& row : TableRows(PageTableRuns(reference, page))) csv.AddLine(row);
        }
    }
    const std::string text = ToUtf8(JoinLines(lines)) + "\n";
    ASSERT_NE(text.find("p1w0"), std::string::npos);
    ASSERT_NE(text.find("p3w1499"), std::string::npos);
    ASSERT_NE(csv.bytes().find("p3w1499"), std::string::npos);

    struct Case {
        const char* name;
        std::function<bool(DocumentState&, const std::string&)> run;
        std::string expected;
        size_t held;  // the most records held at once: the picture's placement, the record in hand
    };
    const Case cases[] = {
        {"text", [](DocumentState& d, const std::string& f) { return ExportTextFile(d, f, TextLayoutOptions{}); },
         text, 2},
        {"table", [](DocumentState& d, const std::string& f) { return ExportCsvTable(d, f); }, csv.bytes(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessServices hs;
        RecordWatchingProgress progress;
        DocumentState doc(Services{hs.messages, progress, hs.prompter, hs.log});
        ASSERT_TRUE(openthePDFnow(doc, file.string()));
        progress.doc = &doc;
        const std::filesystem::path out = folder / "out";
        ASSERT_TRUE(c.run(doc, out.string()));
        progress.doc = nullptr;
        std::ifstream in(out, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.expected);
        // Asked several times inside each page's content.
        EXPECT_GE(progress.polls, 6);
        EXPECT_LE(progress.most, c.held);

        // Page 2 let go is interpreted whole again for the window.
        ASSERT_TRUE(InterpretPageAfresh(doc, 2));
        std::vector<std::u16string> words;
        for (const ttext& t : doc.texte) {
            if (t.objtyp == kObjText) words.push_back(ExportedRecordText(doc, t).text);
        }
        ASSERT_EQ(words.size(), 1500u);
        EXPECT_EQ(words.front(), u"p2w0");
        EXPECT_EQ(words.back(), u"p2w1499");
    }
    std::filesystem::remove_all(folder);
}

// A page whose text is all inside one form of 1500 words, among which a second form is placed
// that places the first again (not read twice). The forms' text records become runs as each form's
// content is interpreted, in the order the whole forms give them, the inner form's text where it
// is placed; no form is ever held whole.
TEST(TextExportStreaming, TextInsideAFormIsTakenAsTheFormIsRead) {
    std::string outer;
    std::vector<std::u16string> expected = {u"page"};
    for (int k = 0; k < 1500; ++k) {
        const int x = 5 + (k % 6) * 32, y = 195 - (k / 6) % 48 * 4;
        outer += "q 0 0 m " + std::to_string(x) + " " + std::to_string(y) + " l S Q BT /F1 3 Tf " + std::to_string(x) +
                 " " + std::to_string(y) + " Td (w" + std::to_string(k) + ") Tj ET\n";
        expected.push_back(Latin1ToUtf16("w" + std::to_string(k)));
        if (k == 700) {
            outer += "q 1 0 0 1 3 0 cm /Fm2 Do Q\n";
            expected.insert(expected.end(), {u"inner0", u"inner1"});
        }
    }
    const std::string inner = "BT /F1 3 Tf 100 100 Td (inner0) Tj ET q /Fm1 Do Q BT /F1 3 Tf 100 96 Td (inner1) Tj ET";
    const std::string page = "BT /F1 3 Tf 5 5 Td (page) Tj ET q 1 0 0 1 0 0 cm /Fm1 Do Q";
    const auto form = [](const std::string& name, const std::string& content) {
        return "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> /XObject << /" +
               name + " >> >> /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    };
    const std::string pdf = PdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        kHelvetica,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> "
        "/XObject << /Fm1 6 0 R >> >> >>",
        "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "\nendstream",
        form("Fm2 7 0 R", outer),
        form("Fm1 6 0 R", inner),
    });
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("halvora-text-form-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "form.pdf";
    std::ofstream(file, std::ios::binary) << pdf;

    // The forms read whole, as the window's keyword highlighting reads them.
    HeadlessServices refservices;
    DocumentState reference(refservices.services());
    ASSERT_TRUE(openthePDFnow(reference, file.string()));
    ASSERT_TRUE(InterpretPageAfresh(reference, 1));
    std::vector<std::u16string> whole;
    std::vector<const ttext*> placements, formtext;
    for (const ttext& t : reference.texte) {
        if (t.objtyp == kObjText) whole.push_back(ExportedRecordText(reference, t).text);
        if (t.objtyp == kObjPicture) placements.push_back(&t);
    }
    PlacedFormText forms(reference);
    for (const ttext* placed : placements) forms.Collect(*placed, 1, formtext);
    for (const ttext* t : formtext) whole.push_back(ExportedRecordText(reference, *t).text);
    ASSERT_EQ(whole, expected);

    HeadlessServices hs;
    RecordWatchingProgress progress;
    DocumentState doc(Services{hs.messages, progress, hs.prompter, hs.log});
    ASSERT_TRUE(openthePDFnow(doc, file.string()));
    progress.doc = &doc;
    const std::vector<LayoutRun> runs = InterpretPageLayoutRuns(doc, 1, false);
    progress.doc = nullptr;
    std::vector<std::u16string> streamed;
    for (const LayoutRun& run : runs) streamed.push_back(run.text);
    EXPECT_EQ(streamed, expected);
    // Asked several times inside the outer form's content; held at most: the page's placement of
    // the form, the form's placement of the inner one and the record in hand.
    EXPECT_GE(progress.polls, 2);
    EXPECT_LE(progress.most, 3u);
    std::filesystem::remove_all(folder);
}

TEST_F(TextExportTest, AFolderThatCannotTakeTheFileGivesMessage5AndLeavesNothing) {
    SetPages({"BT /F1 10 Tf 20 180 Td (text) Tj ET"});
    const std::filesystem::path file = folder / "missing" / "out.txt";
    EXPECT_FALSE(ExportTextFile(doc, file.string(), TextLayoutOptions{}));
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(hs.messages.shown().size(), 1u);
}

}  // namespace
}  // namespace halvora::testing
