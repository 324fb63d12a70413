// The catalog reader: entries and writer positions, the names dictionary, optional content.
#include "document_structure_fixture.h"

#include "pdf/file/catalog.h"
#include "pdf/file/catalog_optional_content.h"

#include <string>
#include <vector>

namespace halvora::testing {
namespace {

// Runs the catalog reader over small PDFs built in memory and checks the state it leaves in doc.
// Each test describes a file through Build, hands it to Read, then inspects doc.catalog for
// entries and byte positions or doc.ocprops for optional content groups. Build writes the catalog
// as object 1 because Read loads at that object before calling ReadCatalog. Expected positions are
// looked up in the built file with Where and AfterHeader, so they follow changes to the text.
// Visibility reduces the groups to number and flag pairs in stored order, dropping the generation
// and keeping duplicates.
class Catalog : public DocumentStructure {
protected:
    // Builds a file whose object 1 is the catalog with the given body, plus the other objects.
    ClassicPdf Build(const std::string& catalog, const std::vector<std::pair<int, std::string>>& others = {}) {
        ClassicPdf pdf;
        pdf.Obj(1, catalog);
        for (const auto& [num, body] : others) pdf.Obj(num, body);
        return pdf;
    }

    void Read(const ClassicPdf& pdf) {
        LoadAt(pdf, 1);
        ReadCatalog(doc);
    }

    std::vector<std::pair<int, bool>> Visibility() {
        std::vector<std::pair<int, bool>> v;
        for (const TOCGEntry& g : doc.ocprops.ocgs) v.emplace_back(g.obj, g.visible);
        return v;
    }
};

TEST_F(Catalog, RecordsEntriesAndTheWriterPositions) {
    const ClassicPdf pdf = Build(
        "<</Type /Catalog /Outlines 3 0 R /Pages 2 0 R /PageMode /UseOutlines /Metadata 4 0 R "
        "/AcroForm <</Fields []>> /Perms <</DocMDP 5 0 R>>>>");
    Read(pdf);
    const CatalogState& c = doc.catalog;
    const int32_t pages = Where(pdf, "/Pages 2");
    EXPECT_TRUE(c.pagessetted);
    EXPECT_EQ(c.pagesobj, 2);
    EXPECT_EQ(c.pagesgen, 0);
    // With /Pages present, the five insert positions share the offset of its slash, so a key added
    // there lands inside the dictionary, between /Outlines 3 0 R and /Pages.
    for (int32_t p : {c.pagemodeinsertpos, c.acroforminsertpos, c.Namesinsertpos, c.metadatainsertpos,
                      c.outlinesinsertpos}) {
        EXPECT_EQ(p, pages);
    }
    EXPECT_TRUE(c.pagemodesetted);
    EXPECT_EQ(c.pagemode, "/UseOutlines");
    EXPECT_EQ(c.oldpagemode, "/UseOutlines");
    EXPECT_EQ(c.pagemodeoverwritepos, Where(pdf, "/PageMode"));
    // The length runs from the slash of /PageMode to the slash of the next key, trailing space
    // included: 9 + 1 + 12 + 1 = 23 bytes for "/PageMode /UseOutlines ".
    EXPECT_EQ(c.pagemodeoverwritelen, Where(pdf, "/Metadata") - Where(pdf, "/PageMode"));
    EXPECT_TRUE(c.outsetted);
    EXPECT_EQ(c.outobj, 3);
    EXPECT_TRUE(c.metadatasetted);
    EXPECT_EQ(c.metadataobj, 4);
    // /AcroForm is written inline here, so there is no object to record: the flag stays false and
    // just the overwrite position is kept. That position is one past the slash, on the key's first
    // letter, unlike pagemodeoverwritepos, which is on the slash itself.
    EXPECT_FALSE(c.acroformsetted);
    EXPECT_TRUE(c.acroformoverwritepossetted);
    EXPECT_EQ(c.acroformoverwritepos, Where(pdf, "/AcroForm") + 1);
    EXPECT_TRUE(c.permsoverwritepossetted);
    EXPECT_EQ(c.permsoverwritepos, Where(pdf, "/Perms") + 1);
    // The nested /AcroForm and /Perms dictionaries must leave nothing behind in the parser's
    // state.
    EXPECT_TRUE(doc.parse.dirs.empty());
    EXPECT_FALSE(doc.parse.er);
}

// One catalog text and the state expected after reading it. A pagemode of "/UseNone" and a
// metadataobj of 0 stand for entries that were not taken.
struct EntryCase {
    const char* catalog;
    bool pagessetted;
    bool outsetted;
    const char* pagemode;
    int metadataobj;
};

class CatalogEntries : public Catalog, public ::testing::WithParamInterface<EntryCase> {};

// An unusable entry does not block a later one with the same key: "/Pages x 0 R /Pages 2 0 R"
// still sets pagessetted. Once a usable entry is taken, a repeat is ignored, so /Metadata 4 0 R
// followed by /Metadata 5 0 R gives 4.
TEST_P(CatalogEntries, FirstUsableEntryCounts) {
    const EntryCase& k = GetParam();
    Read(Build(k.catalog));
    EXPECT_EQ(doc.catalog.pagessetted, k.pagessetted);
    EXPECT_EQ(doc.catalog.outsetted, k.outsetted);
    EXPECT_EQ(doc.catalog.pagemode, k.pagemode);
    EXPECT_EQ(doc.catalog.metadataobj, k.metadataobj);
}

INSTANTIATE_TEST_SUITE_P(
    Catalog, CatalogEntries,
    ::testing::Values(
        EntryCase{"<</Pages [2 0 R]>>", false, false, "/UseNone", 0},
        EntryCase{"<</Pages 2 0 R /Outlines 0 0 R>>", true, false, "/UseNone", 0},
        // Numbers below 1 name no object.
        EntryCase{"<</Pages -9999 40 R /Outlines -3 0 R /Metadata 0 0 R>>", false, false, "/UseNone", 0},
        EntryCase{"<</Pages x 0 R /Pages 2 0 R>>", true, false, "/UseNone", 0},
        EntryCase{"<</PageMode /UseThumbs /PageMode /FullScreen>>", false, false, "/UseThumbs", 0},
        EntryCase{"<</Metadata 4 0 R /Metadata 5 0 R>>", false, false, "/UseNone", 4},
        EntryCase{"<</Outlines 3 0 R /Outlines 6 0 R>>", false, true, "/UseNone", 0}));

TEST_F(Catalog, AParseErrorIsClearedAndTheCatalogParsedAgain) {
    // The three stray tokens before the dictionary are what raises the error; the flag must be
    // down again afterwards and /Pages still found.
    Read(Build("x y z <</Pages 2 0 R>>"));
    EXPECT_FALSE(doc.parse.er);
    EXPECT_TRUE(doc.catalog.pagessetted);
}

TEST_F(Catalog, NamesDictionaryRootsAndCopiedEntries) {
    // Of the two /Names references the first wins, so the empty object 11 must not replace what
    // was read from object 10.
    Read(Build("<</Pages 2 0 R /Names 10 0 R /Names 11 0 R>>",
               {{10, "<</Dests 12 0 R /AP 13 0 R /JavaScript 14 0 R /EmbeddedFiles 15 0 R>>"},
                {11, "<<>>"},
                {12, "<</Names []>>"},
                {13, "<<>>"},
                {14, "<</Names []>>"},
                {15, "<</Names []>>"}}));
    const CatalogState& c = doc.catalog;
    EXPECT_TRUE(c.namessetted);
    EXPECT_FALSE(c.namesoverwritepossetted);
    EXPECT_EQ(c.namesobj, 10);
    // For a dictionary in its own object the position is the one just after that object's header,
    // not an offset inside the catalog.
    EXPECT_EQ(c.namessettedpos, AfterHeader(10));
    EXPECT_TRUE(c.destsetted);
    EXPECT_EQ(c.destsettedpos, AfterHeader(12));
    EXPECT_TRUE(c.javasetted);
    EXPECT_TRUE(c.javasettedknowobj);
    EXPECT_EQ(c.javasettedobj, 14);
    EXPECT_EQ(c.javasettedpos, AfterHeader(14));
    EXPECT_TRUE(c.embsetted);
    EXPECT_EQ(c.embsettedobj, 15);
    EXPECT_EQ(c.embsettedpos, AfterHeader(15));
    // /JavaScript and /EmbeddedFiles are left out of the copied text, while /Dests is copied even
    // though its tree was also recorded above.
    EXPECT_EQ(c.namesdircont, "/Dests 12 0 R /AP 13 0 R");
}

TEST_F(Catalog, NamesDictionaryWrittenInsideTheCatalog) {
    const ClassicPdf pdf = Build("<</Pages 2 0 R /Names <</EmbeddedFiles <</Names [(a) 7 0 R]>> /Dests 9 0 R>>>>");
    Read(pdf);
    const CatalogState& c = doc.catalog;
    EXPECT_TRUE(c.namessetted);
    EXPECT_TRUE(c.namesoverwritepossetted);
    // Written inline, the dictionary is located by its key in the catalog, one past the slash, and
    // namesoverwritepossetted tells this case from the reference case.
    EXPECT_EQ(c.namessettedpos, Where(pdf, "/Names") + 1);
    EXPECT_TRUE(c.embsetted);
    // The tree sits directly in the names dictionary, so it has no object number of its own, only
    // a position.
    EXPECT_FALSE(c.embsettedknowobj);
    EXPECT_EQ(c.embsettedpos, Where(pdf, "/EmbeddedFiles") + 1);
    // Object 9 does not exist: the tree is not recorded, its tokens are still kept.
    EXPECT_FALSE(c.destsetted);
    EXPECT_EQ(c.namesdircont, "/Dests 9 0 R");
}

TEST_F(Catalog, ReferenceToAMissingNamesDictionaryLeavesItUnset) {
    Read(Build("<</Pages 2 0 R /Names 40 0 R /OCProperties 41 0 R>>"));
    EXPECT_FALSE(doc.catalog.namessetted);
    EXPECT_FALSE(doc.catalog.OCPropertiessetted);
}

TEST_F(Catalog, GroupsWithoutDefaultConfigurationAreAllVisible) {
    Read(Build("<</Pages 2 0 R /OCProperties <</OCGs [5 0 R 6 0 R]>>>>",
               {{5, "<</Type /OCG /Name (Text)>>"}, {6, "<</Type /OCG /Name <FEFF004C0061007900650072>>>"}}));
    EXPECT_TRUE(doc.catalog.OCPropertiessetted);
    EXPECT_FALSE(doc.ocprops.OCDpropsetted);
    EXPECT_EQ(Visibility(), (std::vector<std::pair<int, bool>>{{5, true}, {6, true}}));
    // The names can be unset, so they are checked before being dereferenced below.
    ASSERT_TRUE(doc.ocprops.ocgs[0].name && doc.ocprops.ocgs[1].name);
    EXPECT_EQ(U8(*doc.ocprops.ocgs[0].name), "Text");
    // The hex string starts with the byte order mark FEFF and goes on in big-endian UTF-16: 004C
    // is L, 0061 is a, and so on to "Layer". The other name is a plain literal string.
    EXPECT_EQ(U8(*doc.ocprops.ocgs[1].name), "Layer");
}

// The configuration is spliced in as the value of /D; the visibility lists groups 5, 6 and 7 in
// their /OCGs order.
struct VisibilityCase {
    const char* configuration;
    std::vector<std::pair<int, bool>> visibility;
};

class OptionalContentVisibility : public Catalog, public ::testing::WithParamInterface<VisibilityCase> {};

// The base state sets the three groups, /ON then shows some and /OFF hides some last. With 5 in
// both arrays it ends hidden, while 6 and 7 show that an unknown base state counts as on.
// /Unchanged leaves unlisted groups hidden, and 9, which is not in /OCGs, adds no entry.
TEST_P(OptionalContentVisibility, BaseStateThenOnThenOff) {
    Read(Build(std::string("<</OCProperties 20 0 R>>"),
               {{20, std::string("<</OCGs [5 0 R 6 0 R 7 0 R] /D ") + GetParam().configuration + ">>"},
                {5, "<<>>"},
                {6, "<<>>"},
                {7, "<<>>"}}));
    EXPECT_TRUE(doc.ocprops.OCDpropsetted);
    EXPECT_EQ(Visibility(), GetParam().visibility);
}

INSTANTIATE_TEST_SUITE_P(
    Catalog, OptionalContentVisibility,
    ::testing::Values(
        VisibilityCase{"<</BaseState /OFF /ON [5 0 R]>>", {{5, true}, {6, false}, {7, false}}},
        VisibilityCase{"<</OFF [6 0 R 7 0 R]>>", {{5, true}, {6, false}, {7, false}}},
        VisibilityCase{"<</BaseState /Unchanged /ON [7 0 R 9 0 R]>>", {{5, false}, {6, false}, {7, true}}},
        VisibilityCase{"<</BaseState /Bogus /ON [5 0 R] /OFF [5 0 R]>>", {{5, false}, {6, true}, {7, true}}},
        // A triple that does not convert ends the list.
        VisibilityCase{"<</BaseState /OFF /ON [x 0 R 6 0 R]>>", {{5, false}, {6, false}, {7, false}}}));

TEST_F(Catalog, OnAndOffArraysInTheirOwnObjects) {
    Read(Build(std::string("<</OCProperties 20 0 R>>"),
               {{20, "<</OCGs [5 0 R 6 0 R 7 0 R] /D <</ON 30 0 R /OFF 31 0 R>>>>"},
                {30, "[5 0 R]"},
                {31, "[6 0 R 7 0 R]"},
                {5, "<<>>"},
                {6, "<<>>"},
                {7, "<<>>"}}));
    // Without /BaseState the groups start visible, so the array read from object 31 is what hides
    // 6 and 7.
    EXPECT_EQ(Visibility(), (std::vector<std::pair<int, bool>>{{5, true}, {6, false}, {7, false}}));
}

TEST_F(Catalog, DefaultConfigurationInItsOwnObject) {
    Read(Build("<</OCProperties <</OCGs [5 0 R 6 0 R 7 0 R] /D 21 0 R>>>>",
               {{21, "<</Name (Default) /Creator <FEFF00480069> /ListMode /VisiblePages /BaseState /OFF /ON [6 0 R]>>"},
                {5, "<<>>"},
                {6, "<<>>"},
                {7, "<<>>"}}));
    const Tocddir& d = doc.ocprops.ocddir;
    EXPECT_EQ(doc.ocprops.OCDproppos, AfterHeader(21));
    ASSERT_TRUE(d.name && d.creator);
    EXPECT_EQ(U8(*d.name), "Default");
    EXPECT_EQ(U8(*d.creator), "Hi");
    // /VisiblePages is stored as 1; the cleared value is 0, as the reset test below shows.
    EXPECT_EQ(d.listmode, 1);
    EXPECT_EQ(d.basestate, 1);
    EXPECT_EQ(Visibility(), (std::vector<std::pair<int, bool>>{{5, false}, {6, true}, {7, false}}));
}

// An element of kind 0 is a group reference held in obj, and kind 1 is a nested array held in sub.
// The label becomes the nested level's name instead of an element, which leaves two elements there
// and three at the root. Object 8 is kept although /OCGs does not list it.
TEST_F(Catalog, DisplayOrderWithANestedLabelledGroup) {
    Read(Build("<</OCProperties <</OCGs [5 0 R 6 0 R 7 0 R] /D <</Order [5 0 R [(Layers) 6 0 R 7 0 R] 8 0 R]>>>>>>"));
    const Torder& root = doc.ocprops.ocddir.order;
    ASSERT_EQ(root.elements.count, 3u);
    EXPECT_EQ(root.elements[0].kind, 0);
    EXPECT_EQ(root.elements[0].obj, 5);
    EXPECT_EQ(root.elements[1].kind, 1);
    EXPECT_EQ(root.elements[2].obj, 8);
    const Torder& nested = *root.elements[1].sub;
    ASSERT_TRUE(nested.name);
    EXPECT_EQ(U8(*nested.name), "Layers");
    ASSERT_EQ(nested.elements.count, 2u);
    EXPECT_EQ(nested.elements[0].obj, 6);
    EXPECT_EQ(nested.elements[1].obj, 7);
    EXPECT_FALSE(root.name);
}

TEST_F(Catalog, DeeplyNestedDisplayOrderIsCappedAndKeepsItsReferences) {
    std::string order;
    // The nesting has to exceed kMaxOrderDepth for the cap to take effect.
    for (int i = 0; i < 5000; ++i) order += "[";
    order += "5 0 R";
    for (int i = 0; i < 5000; ++i) order += "]";
    order += " 6 0 R";
    Read(Build("<</OCProperties <</OCGs [5 0 R 6 0 R] /D <</Order [" + order + "]>>>>>>"));
    const Torder* level = &doc.ocprops.ocddir.order;
    int depth = 0;
    // Follows the first element down as long as it is a nested array. The root is the /Order array
    // itself and is not counted, so depth is the number of levels below it.
    while (level->elements.count > 0 && level->elements[0].kind == 1) {
        level = level->elements[0].sub.get();
        ++depth;
    }
    EXPECT_EQ(depth, kMaxOrderDepth);
    // Brackets past the cap add no level, so 5 0 R ends up in the deepest one allowed instead of
    // being lost.
    ASSERT_EQ(level->elements.count, 1u);
    EXPECT_EQ(level->elements[0].obj, 5);
    // The brackets beyond the cap still close in step: 6 0 R lands at the top.
    const Torder& root = doc.ocprops.ocddir.order;
    ASSERT_EQ(root.elements.count, 2u);
    EXPECT_EQ(root.elements[1].obj, 6);
}

TEST_F(Catalog, SetOcgVisibleChangesTheFirstMatchOnly) {
    // The duplicate reference yields two separate groups, and /BaseState /OFF hides them all at
    // first, so any group that gets switched on stands out.
    Read(Build("<</OCProperties <</OCGs [5 0 R 5 0 R 6 1 R] /D <</BaseState /OFF>>>>>>"));
    setocgvisible(doc, 5, 0, true);
    setocgvisible(doc, 6, 0, true);  // generation differs: no group
    EXPECT_EQ(Visibility(), (std::vector<std::pair<int, bool>>{{5, true}, {5, false}, {6, false}}));
}

TEST_F(Catalog, ResetRestoresTheOpeningDefaults) {
    // The page mode and list mode are given values other than the defaults, so that the checks
    // below can tell a reset from a no-op.
    Read(Build("<</Pages 2 0 R /PageMode /FullScreen "
               "/OCProperties <</OCGs [5 0 R] /D <</ListMode /VisiblePages>>>>>>"));
    // Optional content is held in doc.ocprops, apart from doc.catalog, so each is cleared by its
    // own call.
    doc.catalog.Reset();
    doc.ocprops.Clear();
    EXPECT_FALSE(doc.catalog.pagessetted);
    EXPECT_EQ(doc.catalog.pagemode, "/UseNone");
    EXPECT_EQ(doc.catalog.oldpagemode, "/UseNone");
    EXPECT_TRUE(doc.ocprops.ocgs.empty());
    EXPECT_EQ(doc.ocprops.ocddir.listmode, 0);
}

}  // namespace
}  // namespace halvora::testing
