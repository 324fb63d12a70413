// The marking of resource names used by form XObject content.
#include "parts_fixture.h"

#include "pdf/writer/object_marking.h"
#include "pdf/content/resource_marking.h"
#include "pdf/writer/token_tree.h"

namespace halvora::testing {
namespace {

class ResourceMarking : public ::testing::Test {
protected:
    void AddName(const std::u16string& name) {
        TRessEntry* e = doc.merging.ress.Add();
        e->oldname = name;
        e->newname = name;
    }
    std::set<std::string> Marked(const std::string& content) {
        for (TRessEntry& e : doc.merging.ress) e.usedforsaving = false;
        ActivateRessourcenForSaveing(doc, reinterpret_cast<const uint8_t*>(content.data()),
                                     static_cast<int32_t>(content.size()));
        std::set<std::string> names;
        for (const TRessEntry& e : doc.merging.ress) {
            if (e.usedforsaving) names.insert(ToUtf8(e.newname));
        }
        return names;
    }
    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

TEST_F(ResourceMarking, OperatorsMarkTheirOperands) {
    for (const char16_t* n : {u"/F2", u"/P0", u"/CS0", u"/Im1", u"/GS1", u"/Sh1", u"/F9", u"/CS1", u"/X"}) AddName(n);
    struct Case {
        const char* content;
        std::set<std::string> marked;
    };
    const std::vector<Case> cases = {
        {"BT /F2 9.5 Tf (a) Tj ET", {"/F2"}},
        {"/P0 scn /CS1 CS /P0 SCN", {"/P0", "/CS1"}},
        {"q /Im1 Do Q /GS1 gs /Sh1 sh", {"/Im1", "/GS1", "/Sh1"}},
        {"BI /W 1 /H 1 /CS /CS0 /BPC 8 ID \x01 EI Q", {"/CS0"}},
        {"/F9 Tj 12 Tf", {}},  // "Tf" marks the token two places before it, here no name
    };
    for (const Case& c : cases) EXPECT_EQ(Marked(c.content), c.marked) << c.content;
}

TEST_F(ResourceMarking, InlineImageDataIsNotTokenised) {
    AddName(u"/Im1");
    AddName(u"/GS1");
    // "EI" inside the data (followed by data bytes) does not end the image; its bytes would
    // otherwise read as a use of /GS1.
    const std::string content = std::string("BI /W 4 /H 1 ID ") + "EIx/GS1 gs" + " EI\n/Im1 Do";
    EXPECT_EQ(Marked(content), (std::set<std::string>{"/Im1"}));
    // Data that never ends is skipped to the end without a hang.
    EXPECT_EQ(Marked("BI ID \x01\x02/GS1 gs"), std::set<std::string>{});
    EXPECT_EQ(Marked(""), std::set<std::string>{});
}

// Arbitrary bytes (unclosed strings, arrays, dictionaries, lone "ID") end without a fault.
TEST_F(ResourceMarking, ArbitraryContentEnds) {
    AddName(u"/A");
    uint32_t seed = 12345;
    // Sized from the array, so that the NUL and 0xFF bytes are part of it.
    static constexpr char kBytes[] = "()<>[]{}/% \r\nIDEIADo Tf12\\\x00\xff/A";
    const std::string alphabet(kBytes, sizeof kBytes - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string content;
        for (int i = 0; i < 64; ++i) {
            seed = seed * 1103515245u + 12345u;
            content += alphabet[(seed >> 16) % alphabet.size()];
        }
        // Only the one name the document has can be marked.
        for (const std::string& name : Marked(content)) EXPECT_EQ(name, "/A") << content;
    }
}

// A loaded resource sub-dictionary keeps no entry that refers to a deleted object and, once the
// clean-up listed the names in use, only the listed names; inline values stay whole.
TEST_F(ResourceMarking, KeptResourceEntriesDropDeletedObjectsAndUnusedNames) {
    const std::vector<std::string> tokens = {"<<", "/F1", "5", "0", "R", "/F2", "6", "0", "R", "/Im1",
                                             "<<", "/W", "1", ">>", "/F3", "7", "0", "R", ">>"};
    size_t from = 0;
    const TokenNode dict = ParseTokenValue(tokens, from);
    const auto kept = [&] {
        std::string out;
        AppendKeptResourceEntries(doc, dict, out);
        return out;
    };
    EXPECT_EQ(kept(), "/F1 5 0 R /F2 6 0 R /Im1 << /W 1 >> /F3 7 0 R");
    doc.saveinputs.todellist = {6};
    EXPECT_EQ(kept(), "/F1 5 0 R /Im1 << /W 1 >> /F3 7 0 R");
    doc.saveinputs.refnames = {"/Im1", "/F3", "/F2"};
    EXPECT_EQ(kept(), "/Im1 << /W 1 >> /F3 7 0 R");
}

}  // namespace
}  // namespace halvora::testing
