// Reading function objects from small files: dictionaries direct and indirect, stream data with
// filters and lengths by reference, stitching trees, and files whose functions refer to themselves.
#include "pdf/file/document_structure_fixture.h"
#include "pdf/resources/pdf_function.h"

#include <string>

namespace halvora {
namespace {

using testing::ClassicPdf;
using testing::StreamObject;

// Reads functions out of small files built in memory. Each test fills a ClassicPdf, passes it to
// Load, and then reads from doc, so Load has to come before any of the helpers below.
class FunctionReading : public testing::DocumentStructure {
protected:
    // The flag true picks the function by object number; with false the reader starts at the lexer
    // position and the number is not used to find it.
    PFunc ReadObject(int num) { return ReadAFunction(doc, true, num, 0); }

    // Evaluates with one input and gives back the first output only. The outputs start at -7, a
    // value none of the test functions produces, so a result of -7 means that nothing was written.
    float First(const TFunc& f, float x) {
        int32_t numout = 0;
        float o[4] = {-7, -7, -7, -7};
        GetFunctionValue(&f, 1, x, 0, 0, 0, numout, o[0], o[1], o[2], o[3]);
        return o[0];
    }

    const std::vector<std::u16string>& StatusLines() { return hs.progress.statusLines(); }
};

TEST_F(FunctionReading, SampledStreamWithFiltersAndLengthByReference) {
    ClassicPdf pdf;
    // Six characters in the file: two hex pairs, the space between them and the > that ends the
    // hex data. They decode to two bytes.
    const std::string hex = "00 FF>";
    pdf.Obj(1, "<</FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Order 3"
               " /Filter 2 0 R /Length 3 0 R>>\nstream\n" + hex + "\nendstream")
        .Obj(2, "[/ASCIIHexDecode]")
        .Obj(3, std::to_string(hex.size()));
    Load(pdf);
    const PFunc f = ReadObject(1);
    EXPECT_EQ(f->FunctionType, 0);
    EXPECT_EQ(f->BitsPerSample, 8);
    EXPECT_EQ(f->order, 3);
    EXPECT_TRUE(f->lensetted);
    // len stays at the 6 bytes stored in the file, while rlen further down counts the 2 bytes left
    // after decoding.
    EXPECT_EQ(f->len, static_cast<int32_t>(hex.size()));
    EXPECT_EQ(f->func, (std::vector<uint8_t>{0x00, 0xFF}));
    EXPECT_EQ(f->rlen, 2);
    EXPECT_TRUE(f->filters.empty());
    // Halfway between the samples 0 and 255: 127.5 / 255 = 0.5.
    EXPECT_NEAR(First(*f, 0.5f), 0.5, 1e-6);
}

TEST_F(FunctionReading, ValueArraysAndNumbers) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</FunctionType 2 /Domain [0 1] /C0 [1 x 0.5] /C1 [0 0 1] /N 2 /Range [abc]>>");
    Load(pdf);
    const PFunc f = ReadObject(1);
    EXPECT_EQ(f->FunctionType, 2);
    EXPECT_FLOAT_EQ(f->n, 2);
    EXPECT_EQ(f->c0, (std::vector<float>{1, 0, 0.5f}));  // a token that is no number gives 0
    EXPECT_TRUE(f->range.empty());                       // an array without any number is ignored
    // The dictionary has no /Order, so this is the default.
    EXPECT_EQ(f->order, 1);
}

TEST_F(FunctionReading, CalculatorProgramAndUnsupportedFilter) {
    ClassicPdf pdf;
    pdf.Obj(1, StreamObject("{ 1 exch sub }", " /FunctionType 4 /Domain [0 1] /Range [0 1]"))
        .Obj(2, StreamObject("xx", " /FunctionType 4 /Range [0 1] /Filter /DCTDecode"));
    Load(pdf);
    const PFunc f = ReadObject(1);
    // The program turns 0.25 into 1 0.25 after exch, and sub leaves 1 - 0.25 = 0.75.
    EXPECT_NEAR(First(*f, 0.25f), 0.75, 1e-6);

    // A filter that cannot be decoded still gives a record, but one without data; the reason goes
    // to the status lines.
    const PFunc unsupported = ReadObject(2);
    EXPECT_TRUE(unsupported->func.empty());
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(StatusLines().empty());
    EXPECT_EQ(StatusLines().back(),
              u"This compression is not supported: /DCTDecode Therefore the color palette can not be loaded!");
}

TEST_F(FunctionReading, StitchingWithDirectAndIndirectPieces) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1]\n"
               " /Functions [2 0 R << /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] /N 1 >>]>>")
        .Obj(2, "<</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1>>");
    Load(pdf);
    const PFunc f = ReadObject(1);
    ASSERT_EQ(f->functions.size(), 2u);
    // A piece given by reference keeps its object number. A piece written in place has none: gen
    // is -1 and obj holds the file position of its dictionary instead.
    EXPECT_EQ(f->functions[0].obj, 2);
    EXPECT_EQ(f->functions[1].gen, -1);
    // The space after << matters for the search: object 2 is written without one, so only the
    // piece inside the array matches.
    EXPECT_EQ(f->functions[1].obj, Where(pdf, "<< /FunctionType 2"));
    // 0.25 lies in the first piece, [0, 0.5), and is encoded to 0.5 there. The bound itself
    // belongs to the second piece, so 0.5 is encoded to 0 and gives its C0, 10.
    EXPECT_NEAR(First(*f, 0.25f), 0.5, 1e-6);
    EXPECT_NEAR(First(*f, 0.5f), 10, 1e-6);
}

// Writers that share arrays put /Bounds, /Encode, /Functions and even /Domain in objects of
// their own; a gradient read without them painted one flat colour.
TEST_F(FunctionReading, ArraysHeldAsObjectsOfTheirOwn) {
    ClassicPdf pdf;
    // Each array is one reference away, and the pieces go further: object 2 mixes a reference with
    // a dictionary in place, and object 6 takes its /C0 from object 7.
    pdf.Obj(1, "<</FunctionType 3 /Domain 5 0 R /Bounds 3 0 R /Encode 4 0 R /Functions 2 0 R>>")
        .Obj(2, "[6 0 R << /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] /N 1 >>]")
        .Obj(3, "[0.5]")
        .Obj(4, "[0 1 0 1]")
        .Obj(5, "[0 1]")
        .Obj(6, "<</FunctionType 2 /Domain [0 1] /C0 7 0 R /C1 [1] /N 1>>")
        .Obj(7, "[ 0 ]")
        .Obj(8, "<</FunctionType 2 /C0 9 0 R /C1 [1] /N 1>>")
        .Obj(9, "/NotAnArray")
        .Obj(10, "<</FunctionType 2 /C0 99 0 R /C1 [1] /N 1>>");
    Load(pdf);
    const PFunc f = ReadObject(1);
    EXPECT_EQ(f->domain, (std::vector<float>{0, 1}));
    EXPECT_EQ(f->bounds, (std::vector<float>{0.5f}));
    EXPECT_EQ(f->encode, (std::vector<float>{0, 1, 0, 1}));
    ASSERT_EQ(f->functions.size(), 2u);
    EXPECT_EQ(f->functions[0].obj, 6);
    EXPECT_NEAR(First(*f, 0.25f), 0.5, 1e-6);
    // 0.75 is halfway through the second piece: 10 + 0.5 * (20 - 10) = 15.
    EXPECT_NEAR(First(*f, 0.75f), 15, 1e-6);
    // A reference to something else, or to nothing, leaves the entry unread.
    EXPECT_TRUE(ReadObject(8)->c0.empty());
    EXPECT_TRUE(ReadObject(10)->c0.empty());
}

TEST_F(FunctionReading, AtTheLexerPositionTheLexerStays) {
    ClassicPdf pdf;
    pdf.Obj(1, "[/Separation /Spot /DeviceGray 2 0 R]")
        .Obj(2, "<</FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1>>")
        .Obj(3, "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >>]");
    Load(pdf);
    for (int num : {1, 3}) {
        SCOPED_TRACE(num);
        // The search starts at the object's own offset, so object 3 does not find the name in
        // object 1. The name has 11 characters and a space follows, so 12 further on the function
        // itself begins, a reference in object 1 and a dictionary in object 3.
        const int32_t at = Where(pdf, "/DeviceGray", static_cast<size_t>(pdf.at[num])) + 12;
        doc.fb.SetLexPos(at);
        const PFunc f = ReadAFunction(doc, false, 0, 0);
        // Holds even for object 1, where the function is read from another place in the file.
        EXPECT_EQ(doc.fb.GetLexPos(), at);
        EXPECT_EQ(f->FunctionType, 2);
        EXPECT_NEAR(First(*f, 0.5f), num == 1 ? 0.5 : 0.25, 1e-6);
    }
}

TEST_F(FunctionReading, MissingObjectsGiveAnEmptyRecord) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</FunctionType 2>>");
    Load(pdf);
    // Object 9 is not in the file. The result is still a record and not null; its type 0 is also
    // the number of sampled functions, so the type alone does not show that the object was
    // missing.
    const PFunc f = ReadObject(9);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FunctionType, 0);
    EXPECT_TRUE(f->range.empty());
}

TEST_F(FunctionReading, FunctionsThatReferToThemselvesAreReadOnce) {
    ClassicPdf pdf;
    // Two loops in one file: object 1 names itself directly, and object 2 names object 1 again one
    // level down.
    pdf.Obj(1, "<</FunctionType 3 /Domain [0 1] /Functions [1 0 R 2 0 R]>>")
        .Obj(2, "<</FunctionType 3 /Domain [0 1] /Functions [1 0 R 3 0 R]>>")
        .Obj(3, "<</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1>>");
    Load(pdf);
    const PFunc f = ReadObject(1);
    ASSERT_EQ(f->functions.size(), 2u);
    // The reference back to object 1 is not followed; the other piece is read in full.
    ASSERT_NE(f->functions[0].func, nullptr);
    EXPECT_EQ(f->functions[0].func->FunctionType, 0);
    const TFunc& second = *f->functions[1].func;
    EXPECT_EQ(second.FunctionType, 3);
    ASSERT_EQ(second.functions.size(), 2u);
    // Object 1 is still being read when object 2 names it, so this longer loop is cut like the
    // direct one.
    EXPECT_EQ(second.functions[0].func->FunctionType, 0);
    EXPECT_EQ(second.functions[1].func->FunctionType, 2);
    // The tree evaluates without recursing: piece 0 of the root is empty and gives nothing.
    EXPECT_FLOAT_EQ(First(*f, 0), -7);
}

TEST_F(FunctionReading, SharedPiecesAreReadWithinLimits) {
    // Every level names the next one twenty times: 20^4 reads if nothing stopped it.
    ClassicPdf pdf;
    for (int level = 1; level <= 4; ++level) {
        std::string pieces;
        for (int i = 0; i < 20; ++i) pieces += std::to_string(level + 1) + " 0 R ";
        pdf.Obj(level, "<</FunctionType 3 /Domain [0 1] /Functions [" + pieces + "]>>");
    }
    pdf.Obj(5, "<</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1>>");
    Load(pdf);
    const PFunc f = ReadObject(1);
    // All twenty entries exist in the root, whether or not the limit let each be read in depth.
    ASSERT_EQ(f->functions.size(), 20u);
    // The first branch is read all the way down.
    const TFunc* leaf = f.get();
    // Four steps through the first pieces lead from object 1 to object 5, the exponential function
    // at the bottom.
    for (int level = 1; level <= 4; ++level) leaf = leaf->functions[0].func.get();
    EXPECT_EQ(leaf->FunctionType, 2);
}

}  // namespace
}  // namespace halvora
