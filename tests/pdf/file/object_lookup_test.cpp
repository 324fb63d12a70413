// The integer of a dictionary entry, written directly or as the object a reference names.
#include "document_structure_fixture.h"

#include "pdf/file/object_lookup.h"

#include <optional>

namespace halvora::testing {
namespace {

class IntegerEntry : public DocumentStructure {};

TEST_F(IntegerEntry, ReadsDirectAndReferencedIntegersAndNothingElse) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Direct 12 /Negative -3 /Ref 5 0 R /RefToName 6 0 R /Missing 99 0 R /Name /Abc "
               "/Real 1.5 /Array [ 7 ] >>");
    pdf.Obj(5, "345");
    pdf.Obj(6, "/NotANumber");
    LoadAt(pdf, 1);
    doc.parse.ParseDictionary(doc.fb);
    const std::vector<TDirEntry> entries(doc.parse.dirs.begin(), doc.parse.dirs.end());
    doc.parse.FreeParsedObject();

    const std::pair<std::string, std::optional<int32_t>> expected[] = {
        {"/Direct", 12},         {"/Negative", -3},   {"/Ref", 345},          {"/RefToName", std::nullopt},
        {"/Missing", std::nullopt}, {"/Name", std::nullopt}, {"/Real", std::nullopt}, {"/Array", std::nullopt},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    const int32_t before = doc.fb.GetLexPos();
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(entries[i].tokens[0], expected[i].first);
        EXPECT_EQ(IntegerEntryValue(doc, entries[i]), expected[i].second);
        EXPECT_EQ(doc.fb.GetLexPos(), before);  // the look-up leaves the lexer where it was
    }
}

}  // namespace
}  // namespace halvora::testing
