// The merger's output byte for byte on small inputs, and its handling of damaged, looping,
// encrypted and missing inputs.
#include "document/merge/merge_copy.h"
#include "merge_fixture.h"
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace halvora {
namespace {

using testing::ClassicPdf;
using testing::PagesPdf;
using testing::RunMerge;
using testing::WriteTmp;

// Merges small PDF files written to the test folder and checks the bytes of the output, the page
// counts and the messages shown. Tests that go through RunMerge get fixed dates and texts, so
// their output can be compared literally. Many expected strings contain object numbers: the new
// page tree root is 1, the objects of the inputs follow from 2 in input order, and the new outline
// comes after them. A change in how numbers are handed out therefore shows in several tests at
// once.
std::string Pad(int64_t n, int width) {
    char b[32];
    // Zeros fill up on the left, so 15 at width 10 becomes 0000000015, the form of an offset in a
    // cross-reference table. The buffer holds widths up to 31.
    std::snprintf(b, sizeof b, "%0*lld", width, static_cast<long long>(n));
    return b;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

TEST(Merger, EmptyListGivesACompleteFileByteForByte) {
    // Version box 2 stands for the 1.4 in the expected header.
    const auto r = RunMerge({}, 0, 2);
    ASSERT_EQ(r.result.result, 1);
    std::string want = "%PDF-1.4\r%\xE2\xE3\xCF\xD3\r";
    // Indexed by object number, with slot 0 unused. Each offset is noted just before its object is
    // appended, so the expected table follows from the text itself.
    std::vector<size_t> at(5);
    at[2] = want.size();
    want += "2 0 obj\r<<\r/Type /Outlines\r/Count 0\r>>\rendobj\r";
    at[3] = want.size();
    want += "3 0 obj\r<<\r/Producer ()\r/Creator ()\r/Author ()\r/Title ()\r/Subject ()\r/Keywords ()\r"
            "/CreationDate (D:20240102030405-00'00')\r/ModDate (D:20240607080910-00'00')\r>>\rendobj\r";
    at[4] = want.size();
    want += "4 0 obj\r<<\r/Type /Catalog\r/Pages 1 0 R\r/Outlines 2 0 R\r>>\rendobj\r";
    // Object 1 stands last in the file but first in the table, so the offsets do not rise with the
    // numbers.
    at[1] = want.size();
    want += "1 0 obj\r<<\r/Type /Pages\r/Kids [ ]\r/Count 0\r>>\rendobj\r";
    const size_t xref = want.size();
    want += "xref\r0 5\r\n0000000000 65535 f\r\n";
    // With its two-character line end an entry is exactly 20 bytes long, the fixed size that lets
    // a reader jump straight to entry n.
    for (int n = 1; n <= 4; ++n) want += Pad(static_cast<int64_t>(at[static_cast<size_t>(n)]), 10) + " 00000 n\r\n";
    want += "trailer\r<<\r/Size 5\r/Info 3 0 R\r/Root 4 0 R\r>>\rstartxref\r" + std::to_string(xref) + "\r%%EOF\r";
    EXPECT_EQ(r.bytes, want);
    EXPECT_EQ(r.result.pages, 0);
}

TEST(Merger, HeaderFollowsTheVersionBoxAndTheBoxTakesTheLastInputsVersion) {
    const std::string a = WriteTmp("v15.pdf", ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}, "", "1.5"));
    const std::string b = WriteTmp("v17.pdf", ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}, "", "1.7"));
    // Box n stands for version 1.(n + 2), so 0 writes 1.2 and 5 writes 1.7, while 9 and -1 lie
    // outside the list and give 1.3. The header follows the box as it was before the merge;
    // afterwards the box holds the last input's version, 3 for 1.5, and stays as it was when there
    // is no input.
    struct Case {
        int32_t box;
        std::vector<std::string> inputs;
        const char* header;
        int32_t after;
    } cases[] = {{0, {a, b}, "%PDF-1.2\r", 5}, {5, {b, a}, "%PDF-1.7\r", 3}, {9, {}, "%PDF-1.3\r", 9}, {-1, {a}, "%PDF-1.3\r", 3}};
    for (const Case& c : cases) {
        const auto r = RunMerge(c.inputs, 0, c.box);
        EXPECT_EQ(r.bytes.substr(0, 9), c.header) << c.box;
        EXPECT_EQ(r.result.versionbox, c.after) << c.box;
    }
}

TEST(Merger, TimeZoneBiasSignAndDigits) {
    // The bias is the number of minutes added to local time to reach UTC, so its sign is the
    // reverse of the written one: -345 is 5 * 60 + 45 minutes ahead and gives +05'45'. Zero is
    // written with a minus.
    const struct {
        int32_t bias;
        const char* tail;
    } cases[] = {{-60, "+01'00')"}, {0, "-00'00')"}, {330, "-05'30')"}, {-345, "+05'45')"}};
    for (const auto& c : cases) {
        const auto r = RunMerge({}, c.bias);
        EXPECT_NE(r.bytes.find(std::string("/CreationDate (D:20240102030405") + c.tail), std::string::npos) << c.bias;
    }
}

TEST(Merger, TwoOnePageFilesHangUnderOneRootInOrder) {
    const std::string one = WriteTmp("one.pdf", PagesPdf(1, "A"));
    const std::string two = WriteTmp("two.pdf", PagesPdf(2, "B"));
    // The same file given twice is copied twice. Object n of the three inputs becomes n + 1, n + 6
    // and n + 13, since 5 and then 7 objects go before.
    const auto r = RunMerge({one, two, one});
    ASSERT_EQ(r.result.result, 1);
    EXPECT_EQ(r.result.pages, 4);
    // Inputs of 5 and 7 objects: the roots (input object 2) are 3, 8 and 15.
    EXPECT_NE(r.bytes.find("1 0 obj\r<<\r/Type /Pages\r/Kids [ 3 0 R 8 0 R 15 0 R ]\r/Count 4\r>>"), std::string::npos);
    // The old roots stay as nodes below the new one, so three inputs give three hits.
    EXPECT_EQ(Count(r.bytes, "/Type /Pages /Parent 1 0 R "), 3u);
    // References are renumbered; the page of the second input points at its own root and stream.
    EXPECT_NE(r.bytes.find("10 0 obj\n<<\r/Type /Page /Parent 8 0 R /MediaBox [ 0 0 200 200 ] /Contents 11 0 R "),
              std::string::npos);
    EXPECT_NE(r.bytes.find("(B2) Tj"), std::string::npos);
    EXPECT_TRUE(r.messages.empty());
}

TEST(Merger, InheritedMediaBoxIsWrittenOnceIntoPagesWithoutOne) {
    // Page 4 inherits the root's box; page 5 has its own; page 7 inherits from node 6.
    const std::string pdf = ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 /MediaBox [0 0 612.4 792] >>",
        "<< /Length 0 >>\nstream\n\nendstream",
        "<< /Type /Page /Parent 2 0 R /Contents 3 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 3 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R] /Count 1 /MediaBox [0 0 50 60] >>",
        "<< /Type /Page /Parent 6 0 R /Contents 3 0 R >>",
    });
    const auto r = RunMerge({WriteTmp("boxes.pdf", pdf)});
    // The count of one below also covers the other two pages: if page 5 lost its own box, or page
    // 7 took the root's box instead of that of node 6, the text would appear again.
    ASSERT_EQ(r.result.pages, 3);
    // The numbers as written: rounding them would change the page's size.
    EXPECT_EQ(Count(r.bytes, "/MediaBox [ 0 0 612.4 792 ]\r"), 1u);
    // Page 4 is object 5 in the output. The inserted box comes right after the type and ends in a
    // carriage return, where a copied entry is followed by a space.
    EXPECT_NE(r.bytes.find("5 0 obj\n<<\r/Type /Page /MediaBox [ 0 0 612.4 792 ]\r/Parent 3 0 R /Contents 4 0 R \r>>\r"),
              std::string::npos);
}

TEST(Merger, LiteralStringsKeepTheirEscapes) {
    // The rewriting keeps the meaning, not the spelling: \101 is octal for 65 and becomes a plain
    // A, \7 is a control character and is written with three digits, a backslash before a line end
    // joins the lines, and an unknown escape loses its backslash.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"(a\\(b\\)c\\n)", "(a\\(b\\)c\\n)"},
        {"(tab\\t\\101\\7x)", "(tab\\tA\\007x)"},
        {"(line\\\ncont)", "(linecont)"},
        {"(back\\\\slash)", "(back\\\\slash)"},
        {"(\\q)", "(q)"},
    };
    for (const auto& c : cases) EXPECT_EQ(RewriteLiteralToken(c.in), c.out) << c.in;

    // The same rule seen through a whole merge: the old catalog is copied like other objects, so
    // its string passes through the rewriting.
    const std::string pdf = ClassicPdf({"<< /Type /Catalog /Pages 2 0 R /X (a\\(b\\)c\\n) >>",
                                        "<< /Type /Pages /Kids [] /Count 0 >>"});
    const auto r = RunMerge({WriteTmp("escapes.pdf", pdf)});
    EXPECT_NE(r.bytes.find("/X (a\\(b\\)c\\n) \r>>\r"), std::string::npos);
}

// Objects 1 to 5 are fixed and the items follow from 6 as one chain of siblings. At least one item
// is needed, otherwise /First would name an object that does not exist.
std::string OutlinePdf(const std::vector<std::string>& items) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                        "<< /Length 0 >>\nstream\n\nendstream", ""};
    const int first = 6;
    const int last = first + static_cast<int>(items.size()) - 1;
    objects[4] = "<< /Type /Outlines /First " + std::to_string(first) + " 0 R /Last " + std::to_string(last) + " 0 R >>";
    for (size_t i = 0; i < items.size(); ++i) {
        const int n = first + static_cast<int>(i);
        std::string d = "<< " + items[i] + " /Parent 5 0 R";
        // The items get no /Prev here, so a /Prev in the merged outline was worked out by the
        // merger and not copied.
        if (n < last) d += " /Next " + std::to_string(n + 1) + " 0 R";
        objects.push_back(d + " >>");
    }
    return ClassicPdf(objects);
}

TEST(Merger, OutlineTitlesDecodedAndCut) {
    // The two lengths lie on either side of the limit: 300 characters are cut to 254, while 255
    // stay whole.
    const std::string long300(300, 'x'), long255(255, 'y');
    const auto r = RunMerge({WriteTmp("titles.pdf", OutlinePdf({
                                 "/Title <FEFF00410042>",
                                 "/Title (" + long300 + ")",
                                 "/Title (" + long255 + ")",
                                 "/Title (\\376\\377\\004\\020)",
                                 "/Title <414243> /Dest [3 0 R /XYZ 0 100 null]",
                             }))});
    ASSERT_EQ(r.result.pages, 1);
    EXPECT_NE(r.bytes.find("/Title (AB)\r"), std::string::npos);
    // The parentheses belong to the pattern, so it matches a title of exactly this length and not
    // part of a longer one.
    EXPECT_NE(r.bytes.find("/Title (" + std::string(254, 'x') + ")\r"), std::string::npos);
    EXPECT_NE(r.bytes.find("/Title (" + long255 + ")\r"), std::string::npos);
    // Not Latin-1: written as UTF-16BE with its byte-order mark.
    EXPECT_NE(r.bytes.find("/Title (\xFE\xFF\\004\\020)\r"), std::string::npos);
    // The destination's page reference is renumbered (input 3 is output 4), one token per line.
    EXPECT_NE(r.bytes.find("/Title (ABC)\r/Parent 12 0 R\r/Prev 16 0 R\r/Dest\r[\r4 0 R\r/XYZ\r0\r100\rnull\r]\r"),
              std::string::npos);
    // The input's 10 objects take the numbers 2 to 11, which puts the outline dictionary at 12 and
    // its five items at 13 to 17.
    EXPECT_NE(r.bytes.find("/Type /Outlines\r/Count 5\r/First 13 0 R\r/Last 17 0 R\r"), std::string::npos);
}

TEST(Merger, ChildItemsNameTheirRealParent) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                        "<< /Length 0 >>\nstream\n\nendstream",
                                        "<< /Type /Outlines /First 6 0 R /Last 6 0 R >>",
                                        "<< /Title (top) /Parent 5 0 R /First 7 0 R /Last 7 0 R >>",
                                        "<< /Title (child) /Parent 6 0 R >>"};
    const auto r = RunMerge({WriteTmp("nested.pdf", ClassicPdf(objects))});
    // Outline dictionary 9, "top" 10, "child" 11 under 10.
    EXPECT_NE(r.bytes.find("10 0 obj\r<<\r/Title (top)\r/Parent 9 0 R\r/First 11 0 R\r/Last 11 0 R\r>>"), std::string::npos);
    // The closing brackets right after /Parent show that an only child gets neither /Prev nor
    // /Next.
    EXPECT_NE(r.bytes.find("11 0 obj\r<<\r/Title (child)\r/Parent 10 0 R\r>>"), std::string::npos);
}

TEST(Merger, LoopsInPrevKidsAndOutlinesEnd) {
    // /Prev names the section itself; the page tree and the outline items loop back.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 2 0 R 3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                        "<< /Length 0 >>\nstream\n\nendstream",
                                        "<< /Type /Outlines /First 6 0 R /Last 7 0 R >>",
                                        "<< /Title (a) /Next 7 0 R /First 6 0 R /Last 6 0 R >>",
                                        "<< /Title (b) /Next 6 0 R >>"};
    std::string pdf = ClassicPdf(objects);
    // The 10 skips the keyword and its line end, leaving sx at the first digit of the table's
    // offset.
    const size_t sx = pdf.rfind("startxref\n") + 10;
    const std::string self = pdf.substr(sx, pdf.find('\n', sx) - sx);
    // The trailer lies behind the table, so lengthening it moves neither the objects nor the table
    // and the offsets stay right. The 12 is the length of the text replaced.
    pdf.replace(pdf.find("/Root 1 0 R "), 12, "/Root 1 0 R /Prev " + self + " ");
    const auto r = RunMerge({WriteTmp("loops.pdf", pdf)});
    ASSERT_EQ(r.result.result, 1);
    // Page 3 is listed twice and the root lists itself, yet the page is counted once.
    EXPECT_EQ(r.result.pages, 1);
    // Item a names itself as its child and b leads back to a; each is taken once.
    EXPECT_NE(r.bytes.find("/Type /Outlines\r/Count 2\r"), std::string::npos);
}

TEST(Merger, UpdatedFileGivesTheNewestRevisionOfEachObject) {
    // An update appended to the file replaces the page's content stream (object 5); the newest
    // section is the one startxref names, and /Prev leads back to the original one.
    std::string pdf = PagesPdf(1, "A");
    const size_t sx = pdf.rfind("startxref\n") + 10;
    const std::string oldsection = pdf.substr(sx, pdf.find('\n', sx) - sx);
    const std::string content = "BT /F1 24 Tf 20 100 Td (Updated) Tj ET";
    // The file's length before an append is the offset of what is appended, so both positions have
    // to be read before their text is added.
    const size_t objpos = pdf.size();
    pdf += "5 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream\nendobj\n";
    const size_t xrefpos = pdf.size();
    // The new section lists only objects 0 and 5. Objects 1 to 4 can be found only by following
    // /Prev.
    pdf += "xref\n0 1\n0000000000 65535 f \n5 1\n" + Pad(static_cast<int64_t>(objpos), 10) +
           " 00000 n \ntrailer\n<< /Size 6 /Root 1 0 R /Prev " + oldsection + " >>\nstartxref\n" +
           std::to_string(xrefpos) + "\n%%EOF\n";
    const auto r = RunMerge({WriteTmp("updated.pdf", pdf)});
    ASSERT_EQ(r.result.result, 1);
    EXPECT_EQ(r.result.pages, 1);
    EXPECT_NE(r.bytes.find("(Updated) Tj"), std::string::npos);
    // The old stream is still in the input file, so its absence here shows that the replaced
    // revision was not copied along.
    EXPECT_EQ(r.bytes.find("(A1) Tj"), std::string::npos);
    EXPECT_TRUE(r.messages.empty());
}

TEST(Merger, DamagedTableIsRebuiltAndStreamsWithEndobjCopiedWhole) {
    // The word endobj stands both inside the data and at its end, so a copy that stopped at the
    // first one would cut the stream short.
    const std::string data = "BT (endobj inside) Tj ET endobj";
    std::string pdf = ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                  "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream"});
    // Every offset of the table off by three bytes.
    const size_t table = pdf.find("xref\n0 5\n");
    // Only entries in use match, since the free entry of object 0 reads 65535 f. The ten digits
    // before a match are the offset, and writing back ten digits keeps the later positions valid.
    for (size_t p = pdf.find(" 00000 n", table); p != std::string::npos; p = pdf.find(" 00000 n", p + 1)) {
        std::string digits = pdf.substr(p - 10, 10);
        pdf.replace(p - 10, 10, Pad(std::stoll(digits) + 3, 10));
    }
    const auto r = RunMerge({WriteTmp("damaged.pdf", pdf)});
    ASSERT_EQ(r.result.pages, 1);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_NE(r.bytes.find("stream\n" + data + "\nendstream\nendobj\r"), std::string::npos);
}

TEST(Merger, ReferencesToMissingObjectsBecomeNull) {
    const std::string pdf = ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [ 77 0 R ] >>"});
    // The first input has no object 77. The second input shows that the merge carries on after it,
    // with 1 + 1 pages.
    const auto r = RunMerge({WriteTmp("missing.pdf", pdf), WriteTmp("one.pdf", PagesPdf(1))});
    EXPECT_NE(r.bytes.find("/Annots [ null ] "), std::string::npos);
    EXPECT_EQ(r.result.pages, 2);
}

TEST(Merger, BadInputsAreNamedAndLeftOut) {
    const std::string good = WriteTmp("good.pdf", PagesPdf(2));
    const std::string junk = WriteTmp("junk.pdf", "not a pdf at all");
    const std::string missing = testing::TestTmp() + "/does-not-exist.pdf";
    // The good file stands between the two bad ones, so it shows that a failure does not end the
    // run. The messages come in input order.
    const auto r = RunMerge({junk, good, missing});
    ASSERT_EQ(r.result.result, 1);
    EXPECT_EQ(r.result.pages, 2);
    EXPECT_EQ(r.result.merged, 1);
    ASSERT_EQ(r.result.failed.size(), 2u);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_NE(r.messages[0].find(u"junk.pdf"), std::u16string::npos);
    EXPECT_NE(r.messages[1].find(u"does-not-exist.pdf"), std::u16string::npos);
}

TEST(Merger, OutputThatCannotBeWrittenGivesZero) {
    HeadlessServices hs;
    MergeSettings s;
    // With no inputs the output path is the only thing that can fail. MergeFiles is called
    // directly because RunMerge does not give out the message service asked below.
    const auto r = MergeFiles(hs.services(), s, testing::TestTmp() + "/no/such/folder/out.pdf", {});
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(hs.messages.errorShown());
}

// The anonymous (not file-backed) memory of this process, in kB: what a copy of a file costs.
int64_t AnonymousKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The 8 is the length of the label; strtoll skips the blanks after it and stops at the
        // unit.
        if (line.rfind("RssAnon:", 0) == 0) return std::strtoll(line.c_str() + 8, nullptr, 10);
    }
    // Reached when the line is absent or the status file cannot be opened; the test below then
    // skips.
    return -1;
}

// Each input is held as a document is opened: mapped, its pages coming from the page cache as the
// merge reads them, not copied into fresh memory. While the merge holds a one-page input that
// carries a 64 MB stream, the process's own memory grows by far less than the file; the stream
// still reaches the output whole.
TEST(Merger, InputsAreReadInPlaceNotCopiedIntoMemory) {
    if (AnonymousKb() < 0) GTEST_SKIP() << "no RssAnon in /proc/self/status";
    constexpr size_t kStream = size_t{64} << 20;
    const std::string path = testing::TestTmp() + "/big-stream.pdf";
    {
        // The file is written piece by piece, so this process does not hold 64 MB of its own
        // before the baseline is taken; memory kept from that could hide a copy. The block closes
        // the stream before the file is opened again.
        std::ofstream f(path, std::ios::binary);
        std::string head = "%PDF-1.4\n";
        std::vector<size_t> at;
        const std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"};
        for (size_t i = 0; i < objects.size(); ++i) {
            at.push_back(head.size());
            head += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        at.push_back(head.size());
        head += "4 0 obj\n<< /Length " + std::to_string(kStream) + " >>\nstream\n";
        f << head;
        const std::string block(1 << 20, '%');
        for (size_t done = 0; done < kStream; done += block.size()) f << block;
        std::string tail = "\nendstream\nendobj\n";
        // This has to be computed before the table is added to tail, which so far holds only the
        // end of object 4.
        const size_t xref = head.size() + kStream + tail.size();
        tail += "xref\n0 5\n0000000000 65535 f \n";
        for (const size_t o : at) tail += Pad(static_cast<int64_t>(o), 10) + " 00000 n \n";
        tail += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        f << tail;
    }
    {
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        ASSERT_NE(probe, nullptr);
        // Without a mapping the input could not be read in place and the memory limit would mean
        // nothing, so the test skips.
        const bool mappable = MappedFile::Map(fileno(probe), size_t{1} << 30).mapped();
        std::fclose(probe);
        if (!mappable) GTEST_SKIP() << "this file system maps no files under a read lease";
    }
    // The status line after an input was read and before its objects are copied.
    class Watch final : public Progress {
    public:
        void step(int) override {}
        void status(std::u16string_view line) override {
            // Memory is sampled at this moment because the input is then held but its objects are
            // not yet copied; a sample after the merge would miss it.
            if (line.starts_with(u"copying")) held = AnonymousKb();
        }
        bool cancelled() const override { return false; }
        int64_t held = -1;
    };
    HeadlessServices hs;
    Watch watch;
    MergeSettings settings;
    // Only message 65 gets a text, so no other status line can set off the sample.
    settings.message = [](int n) { return n == 65 ? std::u16string(u"copying") : std::u16string(); };
    const std::string out = testing::TestTmp() + "/big-merged.pdf";
    const int64_t before = AnonymousKb();
    const MergeResult r = MergeFiles(Services{hs.messages, watch, hs.prompter, hs.log}, settings, out, {path});
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.pages, 1);
    // If the status line never came, held would still be -1 and the difference below negative,
    // which would pass the limit without anything having been measured.
    ASSERT_GE(watch.held, 0);
    std::cout << "  fresh memory while the merge holds a " << kStream / 1024 << " kB input: " << watch.held - before
              << " kB\n";
    // The limit is a quarter of the stream, 16384 kB of 65536 kB, so one full copy would exceed it
    // four times over.
    EXPECT_LT(watch.held - before, static_cast<int64_t>(kStream / 1024 / 4)) << "kB of fresh memory holding the input";
    // The stream has to be in the output in full, so that low memory use cannot come from leaving
    // it out.
    EXPECT_GT(std::filesystem::file_size(out), kStream);
    std::filesystem::remove(path);
    std::filesystem::remove(out);
}

}  // namespace
}  // namespace halvora
