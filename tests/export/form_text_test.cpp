// Text export reads the text that forms placed on a page draw (figure labels, stamps, headers put
// in as forms), through the forms' own fonts and their ToUnicode maps, where readers see it.
#include "annotations/annotation_fixture.h"

#include "export/text_layout.h"
#include "foundation/utf.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <utility>

namespace halvora::testing {
namespace {

// Standard output of a command line of fixed arguments.
std::string CommandText(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
        pclose(f);
    }
    return out;
}

std::vector<std::string> SortedWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    std::sort(words.begin(), words.end());
    return words;
}

class FormTextExport : public AnnotationFile {
protected:
    std::string ExportedText() {
        TextLines lines;
        EXPECT_TRUE(LayoutDocumentText(doc, TextLayoutOptions{}, lines));
        return ToUtf8(JoinLines(lines));
    }
};

// The page writes "one trace"; form Fm1, placed 50 points right and 100 up, writes "Trace" with
// the codes "!" to "%" of a font whose ToUnicode map reads them, under the page font's resource
// name, and places form Fm2, which writes "inner label" and, with `loop`, places Fm1's sibling
// Fm3 placing Fm2 again.
std::string FormsPage(bool loop) {
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Mapped def /CMapType 2 def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "5 beginbfchar <21> <0054> <22> <0072> <23> <0061> <24> <0063> <25> <0065> endbfchar\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    const auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    PdfObjects o = OnePage("[]", "", "/MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >>"
                                     " /XObject << /Fm1 6 0 R >> >>");
    o.Set(4, stream("", "BT /F1 12 Tf 100 700 Td (one trace) Tj ET q 1 0 0 1 50 100 cm /Fm1 Do Q"));
    o.Set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    o.Set(6, stream("/Type /XObject /Subtype /Form /BBox [0 0 600 700] /Resources << /Font << /F1 7 0 R >>"
                    " /XObject << /Fm2 9 0 R >> >>",
                    "BT /F1 12 Tf 50 400 Td (!\"#$%) Tj ET q 1 0 0 1 0 -100 cm /Fm2 Do Q"));
    o.Set(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 8 0 R >>");
    o.Set(8, stream("", cmap));
    o.Set(9, stream("/Type /XObject /Subtype /Form /BBox [0 0 600 700] /Resources << /Font << /F1 5 0 R >>"
                    " /XObject << /Fm3 10 0 R >> >>",
                    std::string("BT /F1 12 Tf 50 400 Td (inner label) Tj ET") + (loop ? " /Fm3 Do" : "")));
    o.Set(10, stream("/Type /XObject /Subtype /Form /BBox [0 0 600 700] /Resources << /XObject << /Fm2 9 0 R >> >>",
                     "/Fm2 Do"));
    return o.Bytes();
}

// Every word comes out once per place it is drawn, as pdftotext reads them, whether the forms
// stay records of their own or are split into the page's content (the option, and the export
// tool's way). Forms placing each other in a loop are read once each, kept or split: the place
// where a split form would enter itself draws nothing, as in readers.
TEST_F(FormTextExport, WordsOfPlacedAndNestedFormsAsPdftotextReadsThem) {
    for (const auto& [loop, split] :
         {std::pair{true, false}, std::pair{true, true}, std::pair{false, false}, std::pair{false, true}}) {
        SCOPED_TRACE(std::string(loop ? "loop" : "no loop") + (split ? ", split" : ", kept"));
        const std::string bytes = FormsPage(loop);
        doc.interp.DivideFormsCheck = split;
        Open(bytes);
        const std::string ours = ExportedText();
        const auto path = std::filesystem::temp_directory_path() / ("form-text-" + std::to_string(::getpid()) + ".pdf");
        std::ofstream(path, std::ios::binary) << bytes;
        const std::string theirs = CommandText("pdftotext '" + path.string() + "' - 2>/dev/null");
        std::filesystem::remove(path);
        ASSERT_NE(theirs.find("Trace"), std::string::npos) << theirs;
        EXPECT_EQ(SortedWords(ours), SortedWords(theirs)) << ours << "\n---\n" << theirs;
        // Lines run top down: the page's line, the form's, then the nested form's.
        const size_t one = ours.find("one trace"), trace = ours.find("Trace"), inner = ours.find("inner label");
        ASSERT_TRUE(one != std::string::npos && trace != std::string::npos && inner != std::string::npos) << ours;
        EXPECT_LT(one, trace);
        EXPECT_LT(trace, inner);
    }
}

// A paper whose figures are forms with subset TrueType fonts of their own (page 6's labels):
// the text file holds the word as often as pdftotext reads it.
TEST_F(FormTextExport, APaperWithFigureFormsHasEveryOccurrencePdftotextReads) {
    const std::filesystem::path pdf = std::filesystem::path(HALVORA_CORPUS_DIR) / "pdfjs" / "tracemonkey.pdf";
    if (!std::filesystem::exists(pdf)) {
        if (std::getenv("CI")) FAIL() << "corpus file missing: " << pdf;
        GTEST_SKIP() << "corpus file missing";
    }
    std::ifstream in(pdf, std::ios::binary);
    Open(std::string(std::istreambuf_iterator<char>(in), {}));
    const std::string ours = ExportedText();
    const std::string theirs = CommandText("pdftotext '" + pdf.string() + "' - 2>/dev/null");
    const std::regex trace("[Tt][Rr][Aa][Cc][Ee]");
    const auto count = [&](const std::string& s) {
        return std::distance(std::sregex_iterator(s.begin(), s.end(), trace), std::sregex_iterator());
    };
    ASSERT_GT(count(theirs), 400) << "pdftotext read too little of the file";
    // Ten of them are labels of the figures' forms on page 6.
    EXPECT_EQ(count(ours), count(theirs));
}

}  // namespace
}  // namespace halvora::testing
