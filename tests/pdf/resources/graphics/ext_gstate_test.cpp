// Graphics states: registration by object, the values read from the dictionary, and soft masks
// with their group pictures.
#include "graphics_fixture.h"

#include "pdf/resources/ext_gstate_reader.h"

namespace halvora::testing {
namespace {

// Works in two steps on doc: registering notes where a state's dictionary lies and which page uses
// it under which name, and ReadInExtGState then fills in the values of the registered states.
class ExtGState : public GraphicsResources {
protected:
    // Reads one state whose dictionary is object 1 of a file that also holds `more` objects.
    TGStateRec& ReadState(const std::string& dict, const std::vector<std::string>& more = {}) {
        ClassicPdf pdf;
        pdf.Obj(1, "<<" + dict + ">>");
        // The extra objects are numbered from 2, so more[0] is what the dictionary calls 2 0 R.
        for (size_t i = 0; i < more.size(); ++i) pdf.Obj(static_cast<int>(i) + 2, more[i]);
        Load(pdf);
        RegisterPageExtGState(doc, 0, W("/GS0"), ObjectAt(1));
        ReadInExtGState(doc);
        // Always the first state in the list. A test that calls this more than once has to clear
        // doc.GStates in between, or it gets the state of the earlier call; the reference must not
        // be used after such a Clear.
        return doc.GStates[0];
    }
};

// One dictionary and the values expected from it. salpha comes from /CA and alpha from /ca, which
// differ only in case.
struct ValueCase {
    const char* dict;
    int32_t blendmode;
    float salpha, alpha;
    bool ais, tk;
};

TEST_F(ExtGState, DictionaryValues) {
    // Multiply is mode 2, Screen 3 and Exclusion 12. Normal is 0 and also the default, so an
    // unknown name ends as 0. In /AIS /true the value is a name and not a boolean, so ais stays
    // false.
    const ValueCase cases[] = {
        {"/BM /Multiply /CA 0.5 /ca 0.25 /AIS true /TK false", 2, 0.5f, 0.25f, true, false},
        {"/BM /Exclusion /TK true", 12, 1, 1, false, true},
        {"/BM /Normal", 0, 1, 1, false, false},
        // Of an array the first mode known applies; an unknown name alone leaves the mode unchanged.
        {"/BM [/Multiply /Screen]", 2, 1, 1, false, false},
        {"/BM [/Luminous 4 /Screen /Multiply]", 3, 1, 1, false, false},
        {"/BM [/Luminous]", 0, 1, 1, false, false},
        {"/BM /Luminous", 0, 1, 1, false, false},
        // Values that are no numbers keep the defaults.
        {"/CA abc /ca /x", 0, 1, 1, false, false},
        {"/AIS /true /ca .75", 0, 1, 0.75f, false, false},
        {"/Type /ExtGState /LW 3", 0, 1, 1, false, false},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.dict);
        // Keeps the state of the case before from being the one that ReadState returns.
        doc.GStates.Clear();
        const TGStateRec& g = ReadState(c.dict);
        EXPECT_TRUE(g.interpreted);
        EXPECT_EQ(g.blendmode, c.blendmode);
        EXPECT_FLOAT_EQ(g.salpha, c.salpha);
        EXPECT_FLOAT_EQ(g.alpha, c.alpha);
        EXPECT_EQ(g.ais, c.ais);
        EXPECT_EQ(g.tk, c.tk);
        EXPECT_FALSE(g.smasksetted);
        EXPECT_EQ(g.smask.smask, 0);
        EXPECT_TRUE(doc.pictures.bilder.empty());
    }
}

TEST_F(ExtGState, StatesSharedByObjectAcrossPages) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</ca 0.5>>");
    pdf.Obj(2, "<</ca 0.25>>");
    Load(pdf);
    RegisterPageExtGState(doc, 0, W("/GS0"), ObjectAt(1));
    RegisterPageExtGState(doc, 1, W("/A"), ObjectAt(1));
    RegisterPageExtGState(doc, 1, W("/B"), ObjectAt(2));
    // Three registrations give two states, because a state is known by the position of its
    // dictionary. Object 1 is one state with two page entries, each with the name used on that
    // page.
    ASSERT_EQ(doc.GStates.count, 2u);
    ASSERT_EQ(doc.GStates[0].pages.count, 2u);
    EXPECT_EQ(doc.GStates[0].pages[0].page, 0);
    EXPECT_EQ(doc.GStates[0].pages[0].name, W("/GS0"));
    EXPECT_EQ(doc.GStates[0].pages[1].page, 1);
    EXPECT_EQ(doc.GStates[0].pages[1].name, W("/A"));
    EXPECT_FLOAT_EQ(doc.GStates[0].salpha, 1.0f);

    // One reading serves both pages that share object 1.
    ReadInExtGState(doc);
    EXPECT_FLOAT_EQ(doc.GStates[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(doc.GStates[1].alpha, 0.25f);
}

TEST_F(ExtGState, MergedStateIsKnownOnEveryPage) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</CA 0.3>>");
    Load(pdf);
    // The pages must exist before the merged state is appended, since it gets one entry for each
    // page in the document at that moment.
    doc.pages.Add();
    doc.pages.Add();
    doc.pages.Add();
    AppendMergedExtGState(doc, W("/abcde7"), ObjectAt(1));
    const TGStateRec& g = doc.GStates[0];
    EXPECT_TRUE(g.allpages);
    ASSERT_EQ(g.pages.count, 3u);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g.pages[static_cast<size_t>(i)].page, i);
        EXPECT_EQ(g.pages[static_cast<size_t>(i)].name, W("/abcde7"));
    }
    ReadInExtGState(doc);
    EXPECT_FLOAT_EQ(doc.GStates[0].salpha, 0.3f);
}

TEST_F(ExtGState, SoftMaskByReference) {
    // A chain of references: the state names the mask in object 2, and the mask names its group in
    // object 3. /BC holds a word between two numbers.
    const TGStateRec& g = ReadState("/SMask 2 0 R /ca 0.5",
                                    {"<</Type /Mask /S /Luminosity /G 3 0 R /BC [0.2 foo 0.4] /TR /Identity>>",
                                     "<</Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group <</S /Transparency>>"
                                     " /Length 0>>\nstream\n\nendstream"});
    EXPECT_TRUE(g.smasksetted);
    EXPECT_EQ(g.smaskpos, ObjectAt(2));
    EXPECT_FLOAT_EQ(g.alpha, 0.5f);
    const TSMask& sm = g.smask;
    // 1 stands for /Luminosity; /Alpha gives 0.
    EXPECT_EQ(sm.s, 1);
    EXPECT_TRUE(sm.gsetted);
    EXPECT_EQ(sm.gpos, ObjectAt(3));
    EXPECT_EQ(sm.gobj, 3);
    EXPECT_EQ(sm.ggen, 0);
    EXPECT_TRUE(sm.bcsetted);
    // The word foo is skipped and leaves no gap, so 0.4 moves up to index 1 and the count is 2.
    EXPECT_EQ(sm.bccount, 2);
    EXPECT_FLOAT_EQ(sm.bc[0], 0.2f);
    EXPECT_FLOAT_EQ(sm.bc[1], 0.4f);

    ASSERT_EQ(doc.pictures.bilder.count, 1u);
    // The number of the group's picture counted from 1, so 1 means bilder[0] and 0 means no
    // picture.
    EXPECT_EQ(sm.smask, 1);
    const TBild& group = doc.pictures.bilder[0];
    EXPECT_TRUE(group.bildisasmask);
    EXPECT_EQ(group.pos, ObjectAt(3));
    EXPECT_EQ(group.obj, 3);
    // The form has neither this entry nor a /Matrix, so the picture carries the defaults.
    EXPECT_EQ(group.earlychange, 1);
    EXPECT_EQ(group.matrix, kIdentityMatrix);
}

TEST_F(ExtGState, SoftMaskWrittenInPlace) {
    // Here the mask is direct and its /BC is the reference, the other way round from the test
    // above. The array in object 3 has five numbers, one more than is kept.
    const TGStateRec& g = ReadState("/SMask <</S /Alpha /G 2 0 R /BC 3 0 R>>",
                                    {"<</Subtype /Form /Length 0>>\nstream\n\nendstream", "[1 0.5 0.25 0 0.9]"});
    EXPECT_TRUE(g.smasksetted);
    EXPECT_EQ(g.smask.s, 0);
    EXPECT_EQ(g.smask.gobj, 2);
    EXPECT_EQ(g.smask.smask, 1);
    EXPECT_EQ(g.smask.bcpos, ObjectAt(3));
    // At most four backdrop components.
    EXPECT_EQ(g.smask.bccount, 4);
    // The fourth number of the array; the 0.9 after it is dropped.
    EXPECT_FLOAT_EQ(g.smask.bc[3], 0.0f);
}

TEST_F(ExtGState, SoftMasksThatGiveNoPicture) {
    // Each mask fails at a different step: there is none, its object is absent, its group is
    // absent, or the group has no object of its own to read a picture from.
    const char* dicts[] = {
        "/SMask /None",
        "/SMask 9 0 R",                              // no such object
        "/SMask <</S /Luminosity /G 9 0 R>>",        // group object missing
        "/SMask <</S /Luminosity /G <</A 1>> >>",    // group written in place
    };
    for (const char* dict : dicts) {
        SCOPED_TRACE(dict);
        // Both lists start empty for each case, so the state returned and any picture found belong
        // to this dictionary.
        doc.GStates.Clear();
        doc.pictures.bilder.Clear();
        const TGStateRec& g = ReadState(dict);
        EXPECT_FALSE(g.smask.gsetted);
        EXPECT_EQ(g.smask.smask, 0);
        EXPECT_TRUE(doc.pictures.bilder.empty());
    }
}

TEST_F(ExtGState, BackdropArrayCutOffAtTheEndOfTheFile) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</SMask <</G 2 0 R /BC 3 0 R>> >>");
    pdf.Obj(2, "<</Length 0>>\nstream\n\nendstream");
    // Written raw because the object must stay open: no closing bracket and no endobj. Reading the
    // array has to end with the data as well as at a bracket, and it keeps the one number found
    // before that.
    pdf.Raw("3 0 obj\n[0.5 x y");
    Load(pdf);
    RegisterPageExtGState(doc, 0, W("/GS0"), ObjectAt(1));
    ReadInExtGState(doc);
    EXPECT_EQ(doc.GStates[0].smask.bccount, 1);
    EXPECT_FLOAT_EQ(doc.GStates[0].smask.bc[0], 0.5f);
}

// A group named by two states, or by a state inside its own resources, is read into one picture.
TEST_F(ExtGState, OneGroupPictureForEachGroupObject) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</SMask <</S /Alpha /G 3 0 R>> >>");
    pdf.Obj(2, "<</SMask <</S /Luminosity /G 3 0 R>> >>");
    // Closes a loop: object 1 uses object 3 as its group, and the resources of object 3 name
    // object 1 again. Reading must come to an end and still make only one picture.
    pdf.Obj(3, "<</Subtype /Form /Resources <</ExtGState <</G1 1 0 R>> >> /Length 0>>\nstream\n\nendstream");
    Load(pdf);
    RegisterPageExtGState(doc, 0, W("/A"), ObjectAt(1));
    RegisterPageExtGState(doc, 0, W("/B"), ObjectAt(2));
    ReadInExtGState(doc);
    ASSERT_EQ(doc.pictures.bilder.count, 1u);
    // Both states hold the same picture number, although one mask is of kind /Alpha and the other
    // /Luminosity: the picture depends on the group object alone.
    EXPECT_EQ(doc.GStates[0].smask.smask, 1);
    EXPECT_EQ(doc.GStates[1].smask.smask, 1);
    // The merging appends the state again under a new name; reading it reuses the picture.
    AppendMergedExtGState(doc, W("/xyzab1"), ObjectAt(1));
    ReadInExtGState(doc);
    EXPECT_EQ(doc.pictures.bilder.count, 1u);
    // The appended state is a third entry even though it has the same dictionary as the first;
    // only the picture is shared.
    EXPECT_EQ(doc.GStates[2].smask.smask, 1);
}

TEST_F(ExtGState, EachStateIsReadOnce) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</ca 0.5 /SMask <</G 2 0 R>> >>");
    pdf.Obj(2, "<</Length 0>>\nstream\n\nendstream");
    Load(pdf);
    RegisterPageExtGState(doc, 0, W("/GS0"), ObjectAt(1));
    ReadInExtGState(doc);
    // A value the file does not contain. If the second call read the dictionary again, alpha would
    // go back to 0.5.
    doc.GStates[0].alpha = 0.9f;
    ReadInExtGState(doc);
    EXPECT_FLOAT_EQ(doc.GStates[0].alpha, 0.9f);
    EXPECT_EQ(doc.pictures.bilder.count, 1u);
}

TEST_F(ExtGState, EditorStatesAreNotRead) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</ca 0.5>>");
    Load(pdf);
    // The state points at a readable dictionary, so isnew alone keeps it from being read.
    // Otherwise the 0.3 set here would be replaced by the 0.5 of the file.
    TGStateRec* g = doc.GStates.Add();
    g->isnew = true;
    g->alpha = 0.3f;
    g->pos = ObjectAt(1);
    ReadInExtGState(doc);
    EXPECT_FLOAT_EQ(doc.GStates[0].alpha, 0.3f);
}

}  // namespace
}  // namespace halvora::testing
