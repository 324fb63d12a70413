// Damaged annotations open and probe without fault or hang: cycles in the field tree, lengths
// past the end, short arrays, huge point lists, scripts in picture codecs and appearances that
// draw themselves.
#include "annotation_fixture.h"
#include "test_paths.h"

#include <chrono>
#include <cstdio>

namespace halvora::testing {
namespace {

// Builds small PDF files with broken annotation data and checks that reading them ends with
// sensible results. Each builder returns the objects of one document. The parameterised test opens
// its bytes in this process, asks every record on the first page for caption, text and parent,
// then writes the same bytes to a temporary file and runs the probe program on it. The later tests
// open some of these documents again for exact results, and the last compares load times of two
// ink lists.
struct DamagedCase {
    const char* name;
    PdfObjects (*make)();
};

// Widget 5 climbs to 6, 6 to 7 and 7 back to 6. A climb that follows /Parent without noting where
// it has been would go round 6 and 7 for ever.
PdfObjects ParentCycle() {
    PdfObjects o = OnePage("[5 0 R]");
    o.Set(5, "<< /Subtype /Widget /Rect [0 0 10 10] /Parent 6 0 R /T (w) >>");
    o.Set(6, "<< /Parent 7 0 R /T (a) /Kids [5 0 R] >>");
    o.Set(7, "<< /Parent 6 0 R /T (b) /Kids [6 0 R] >>");
    return o;
}

// Object 6 is its own parent and its own first kid, and also the parent of 5. Both upward and
// downward walks can therefore loop on a single object.
PdfObjects SelfNamingKids() {
    PdfObjects o = OnePage("[5 0 R 6 0 R]");
    o.Set(5, "<< /Subtype /Widget /Rect [0 0 10 10] /Parent 6 0 R >>");
    o.Set(6, "<< /Subtype /Widget /Rect [0 0 10 10] /Parent 6 0 R /Kids [6 0 R 5 0 R] /T (me) /V (x) >>");
    return o;
}

PdfObjects AppearanceLengthPastTheEnd() {
    PdfObjects o = OnePage("[5 0 R]");
    o.Set(5, "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 6 0 R >> >>");
    // The length fits a signed 32-bit integer, so it reads as a valid number; only a comparison
    // with the bytes really present can reject it. The stream has no endstream either.
    o.Set(6, "<< /Length 2000000000 /BBox [0 0 10 10] >>\nstream\n0 0 5 5 re f");
    return o;
}

PdfObjects BadRectangles() {
    // The third annotation is a direct dictionary inside /Annots, not a reference, and its /Rect
    // is a number instead of an array.
    PdfObjects o = OnePage("[5 0 R 6 0 R << /Subtype /Text /Rect 7 >>]");
    o.Set(5, "<< /Subtype /Square /Rect [1 2 3] >>");
    o.Set(6, "<< /Subtype /Square /Rect [(a) 0 0 0] /L [1] /C [1 2 >>");
    return o;
}

PdfObjects SevenQuadNumbers() {
    PdfObjects o = OnePage("[5 0 R]");
    o.Set(5, "<< /Subtype /Highlight /Rect [0 0 10 10] /QuadPoints [1 2 3 4 5 6 7] >>");
    return o;
}

PdfObjects ScriptInAPictureCodec() {
    PdfObjects o = OnePage("[5 0 R]");
    o.Set(5, "<< /Subtype /Widget /Rect [0 0 10 10] /AA << /F << /S /JavaScript /JS 6 0 R >> >> >>");
    // The script text is to come from a stream whose filter yields picture samples, so the reader
    // has no characters to take from it.
    o.Set(6, Stream("/Length 4 /Filter [/DCTDecode]", "\xFF\xD8\xFF\xD9"));
    return o;
}

PdfObjects SelfDrawingAppearance() {
    PdfObjects o = OnePage("[5 0 R]");
    o.Set(5, "<< /Subtype /Stamp /Rect [0 0 100 100] /AP << /N 6 0 R >> >>");
    // The form's own resources name object 6 as /X and its content draws /X, so each drawing would
    // start another. The closing q also saves a graphics state that is not restored.
    o.Set(6, Stream("/Length 7 /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /X 6 0 R >> >>", "/X Do q"));
    return o;
}

PdfObjects DamagedDictionaries() {
    // Neither object 99 here nor object 9, named by /AA below, is defined, and object 7 is a
    // string where a dictionary belongs.
    PdfObjects o = OnePage("[5 0 R 6 0 R 7 0 R 99 0 R]");
    o.Set(5, "<< /Subtype /Widget /AP << /N << /On >> /D 3 >> /MK << /BC [ /BG >> /BS << /D [1 2 >> >>");
    o.Set(6, "<< /Subtype /Ink /InkList [[1] [2 3 4] ] /Opt [[(a)] (b) [(c) (d) (e)]] /AA 9 0 R >>");
    o.Set(7, "(not a dictionary)");
    return o;
}

class Damaged : public AnnotationFile, public ::testing::WithParamInterface<DamagedCase> {};
class DamagedFile : public AnnotationFile {};

TEST_P(Damaged, OpensAndProbes) {
    const std::string bytes = GetParam().make().Bytes();
    Open(bytes);
    for (uint32_t i = 0; i < Comments().count; ++i) {
        getCompleteCommentCaption(doc, {0, i});
        GetCommentText(doc, {0, i});
        FindParent(doc, {0, i}, false);
    }
    // The probe reads the same file in a process of its own.
    const std::filesystem::path file = std::filesystem::path(std::getenv("HALVORA_TEST_TMP") ? std::getenv("HALVORA_TEST_TMP") : "/tmp") /
                                       (std::string("annots-damaged-") + GetParam().name + ".pdf");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the probe opens it.
    std::ofstream(file, std::ios::binary) << bytes;
    const std::string command = std::string(HALVORA_PROBE_PATH) + " --annotations --no-content " + file.string() + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // The wait status is 0 only for a normal exit with code 0, so a probe that crashes fails the
    // check below as well as one that reports an error.
    const int status = pclose(p);
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("\"annotations\": ["), std::string::npos) << out;
}

// The name becomes both the test's suffix and part of the temporary file name, so it must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Annotations, Damaged,
                         ::testing::Values(DamagedCase{"ParentCycle", ParentCycle}, DamagedCase{"SelfNamingKids", SelfNamingKids},
                                           DamagedCase{"AppearanceLengthPastTheEnd", AppearanceLengthPastTheEnd},
                                           DamagedCase{"BadRectangles", BadRectangles},
                                           DamagedCase{"SevenQuadNumbers", SevenQuadNumbers},
                                           DamagedCase{"ScriptInAPictureCodec", ScriptInAPictureCodec},
                                           DamagedCase{"SelfDrawingAppearance", SelfDrawingAppearance},
                                           DamagedCase{"DamagedDictionaries", DamagedDictionaries}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(DamagedFile, ParentCyclesEndTheClimb) {
    Open(ParentCycle());
    // /Annots lists one widget, yet three records exist: parents 6 and 7 get records too.
    ASSERT_EQ(Comments().count, 3u);
    // The climb goes 5, 6, 7 and stops where 6 would come again, so each name appears once,
    // topmost first.
    EXPECT_EQ(getCompleteCommentCaption(doc, {0, 0}), u"b.a.w");
    const auto top = FindParent(doc, {0, 0}, false);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(Com(top->index).caption, u"b");
}

TEST_F(DamagedFile, SelfNamingFieldsAreTheirOwnValueOnly) {
    Open(SelfNamingKids());
    ASSERT_EQ(Comments().count, 2u);
    // Object 5 has no /V; its text comes from parent 6.
    EXPECT_EQ(GetCommentText(doc, {0, 0}), u"x");
    EXPECT_EQ(getCompleteCommentCaption(doc, {0, 1}), u"me");
}

// A quadrilateral takes eight numbers, so seven leave an incomplete one, which is dropped.
TEST_F(DamagedFile, SevenQuadNumbersMakeNoQuadrilateral) {
    Open(SevenQuadNumbers());
    EXPECT_EQ(Com(0).quads.count, 0u);
}

// A million numbers in one /InkList: read in time linear in their count.
std::string InkFile(size_t numbers) {
    std::string list = "[[";
    // Numbers stay below 500, so each takes at most three digits and a space: four bytes, plus the
    // brackets.
    list.reserve(numbers * 4 + 8);
    for (size_t i = 0; i < numbers; ++i) list += std::to_string(i % 500) + " ";
    list += "]]";
    PdfObjects o = OnePage("[5 0 R]");
    o.Set(5, "<< /Subtype /Ink /Rect [0 0 500 500] /InkList " + list + " >>");
    return o.Bytes();
}

TEST_F(DamagedFile, AMillionInkNumbersTakeLinearTime) {
    const std::string small = InkFile(100000), large = InkFile(1000000);
    // Only Open is timed; both files are built beforehand. Com(0) then refers to the file opened
    // last, so each count is checked before the next call.
    auto timed = [this](const std::string& bytes) {
        const auto start = std::chrono::steady_clock::now();
        Open(bytes);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double t1 = timed(small);
    EXPECT_EQ(ListsOf(Com(0)).ink.count, 50000u);
    const double t2 = timed(large);
    EXPECT_EQ(ListsOf(Com(0)).ink.count, 500000u);
    // Ten times the numbers: linear is about ten times the time, quadratic a hundred.
    EXPECT_LT(t2, 30 * t1 + 0.5) << t1 << " s and " << t2 << " s";
}

}  // namespace
}  // namespace halvora::testing
