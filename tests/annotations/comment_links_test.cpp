// Links between annotation records: parents, popups, inherited values and names, new ids and the
// kinds of buttons.
#include "annotations/annotation_values.h"
#include "annotations/comment_links.h"
#include "model/comment_record.h"
#include "model/record_copy.h"

#include <gtest/gtest.h>

#include <random>

namespace halvora {
namespace {

// Checks the functions that work across the annotation records of a page, together with the text
// and copy helpers they rely on. Most link tests build a TDynaArray of records with Record, which
// sets just the object number, type and flags, and then tie them together with Link. A link has
// two sides: the kid stores its parent's object and generation number, and the parent lists the
// kid in ckids. Link writes the kid's side alone, so tests about siblings add the ckids entry
// themselves. The functions under test take a record's index in the array, not its object number.
TComment& Record(TDynaArray<TComment>& coms, int32_t obj, const char16_t* formtype = u"", int32_t ff = 0) {
    TComment* c = coms.Add();
    c->comobj = obj;
    c->comsetted = true;
    c->texts.Edit().formtype = formtype;
    c->ffflags = ff;
    return *c;
}

void Link(TComment& kid, const TComment& parent) {
    kid.parentsetted = true;
    kid.parentobj = parent.comobj;
    kid.parentgen = parent.comgen;
}

struct ButtonCase {
    const char16_t* parenttype;
    int32_t parentff;
    const char16_t* owntype;
    int32_t ownff;
    bool linked;
    int32_t kind;
};

class Buttons : public ::testing::TestWithParam<ButtonCase> {};

// Record 0 is the possible parent and record 1 the widget. Both overloads have to agree: one gets
// the records alone, the other a parent list prepared by ListParents.
TEST_P(Buttons, KindsFromTheFlags) {
    const ButtonCase& b = GetParam();
    TDynaArray<TComment> coms;
    Record(coms, 10, b.parenttype, b.parentff);
    TComment& w = Record(coms, 11, b.owntype, b.ownff);
    if (b.linked) Link(w, coms[0]);
    EXPECT_EQ(GetBtnType(coms, 1), b.kind);
    EXPECT_EQ(GetBtnType(coms, ListParents(coms), 1), b.kind);
}

// Type and flags come from the parent when the widget is linked and has none of its own. In the
// last case a radio parent is present but not linked, so the widget's own /Btn without flags makes
// a check box: the link decides, not the place in the array.
INSTANTIATE_TEST_SUITE_P(
    Widget, Buttons,
    ::testing::Values(ButtonCase{u"/Btn", 0x8000 | 0x4000, u"", 0, true, kRadioNoToggleOff},
                      ButtonCase{u"/Btn", 0x8000, u"", 0, true, kRadioButton},
                      ButtonCase{u"/Btn", 0x10000, u"", 0, true, kPushButton},
                      ButtonCase{u"/Btn", 0, u"", 0, true, kCheckBox},
                      ButtonCase{u"/Tx", 0, u"", 0, true, kNotAButton},
                      // A radio is known by its parent only: the same flags on the widget make a
                      // check box, or a push button with that flag.
                      ButtonCase{u"", 0, u"/Btn", 0x8000 | 0x4000, false, kCheckBox},
                      ButtonCase{u"", 0, u"/Btn", 0x10000, false, kPushButton},
                      ButtonCase{u"/Btn", 0x8000, u"/Btn", 0, false, kCheckBox}));

TEST(Flex, IsNeverOneThePageHas) {
    TDynaArray<TComment> coms;
    coms.Add()->flex = 5;
    // A source that gives 5 first: the draw is repeated.
    std::minstd_rand random(1);
    for (int i = 0; i < 2000; ++i) {
        const int32_t f = getnewflex(coms, random);
        EXPECT_NE(f, 5);
        EXPECT_GE(f, 0);
        EXPECT_LT(f, 1000000);
    }
    // Seeded alike, two runs give the same ids.
    std::minstd_rand a(7), b(7);
    // Equal results also need the id to depend on nothing but the records and the engine passed
    // in.
    EXPECT_EQ(getnewflex(coms, a), getnewflex(coms, b));
}

TEST(Siblings, RadioGroupsShareTheirParentsValue) {
    TDynaArray<TComment> coms;
    TComment& group = Record(coms, 10, u"/Btn", 0x8000);
    group.text = u"/A";
    group.textsetted = true;
    for (int32_t k : {11, 12}) {
        TComment& w = Record(coms, k);
        // The parent is reached through the array again and not through the group reference, which
        // holds whether or not Add moves the records.
        Link(w, coms[0]);
        EditLists(coms[0]).ckids.Add()->obj = k;
    }
    // Both buttons start checked, a state a radio group should not have, so that the call has
    // something to clear.
    coms[1].ischecked = coms[2].ischecked = true;
    // The index names the button that keeps its check; its siblings lose theirs.
    UncheckOptionssiblings(coms, 1);
    EXPECT_TRUE(coms[1].ischecked);
    EXPECT_FALSE(coms[2].ischecked);
    ComChangeAllSiblings(coms, 1);
    EXPECT_TRUE(coms[2].comchanged);
    // The parent is no sibling: marking the group's widgets as changed leaves the group's own
    // record unmarked.
    EXPECT_FALSE(coms[0].comchanged);
}

TEST(Siblings, NamedFieldsOfOnePageNodeAreNotSiblings) {
    // A form's page node holds every field of the page as a kid: changing one field leaves the
    // others as they are.
    TDynaArray<TComment> coms;
    Record(coms, 10);
    for (int32_t k : {11, 12}) {
        TComment& w = Record(coms, k, u"/Tx");
        // The names come out as f1 for object 11 and f2 for object 12. An own type and name make
        // each kid a field of its own, although the links are the same as in the radio group
        // above.
        w.caption = u"f" + std::u16string(1, static_cast<char16_t>(u'0' + k - 10));
        w.captionsetted = true;
        Link(w, coms[0]);
        EditLists(coms[0]).ckids.Add()->obj = k;
    }
    ComChangeAllSiblings(coms, 1);
    EXPECT_TRUE(coms[1].comchanged);
    EXPECT_FALSE(coms[2].comchanged);
    EXPECT_FALSE(coms[0].comchanged);
}

TEST(LineBreaks, KeepTheStyleAValueHas) {
    // The first break decides when a value mixes styles, and a value without a break gives an
    // empty string.
    EXPECT_EQ(LineEndOf(u"a\nb\r\nc"), u"\n");
    EXPECT_EQ(LineEndOf(u"a\r\nb"), u"\r\n");
    EXPECT_EQ(LineEndOf(u"a\rb"), u"\r");
    EXPECT_EQ(LineEndOf(u"ab"), u"");
    // CR LF counts as one break here; taken as two it would leave an empty line between b and c.
    EXPECT_EQ(WithLineEnds(u"a\nb\r\nc\rd", u"\n"), u"a\nb\nc\nd");
    EXPECT_EQ(WithLineEnds(u"a\nb", u"\r\n"), u"a\r\nb");
}

TEST(TextStrings, DecodeAsPdfTextStrings) {
    struct Case {
        const char* token;
        std::u16string text;
    };
    // The octal escapes are resolved by C++, so the decoder sees raw bytes. Without a mark they
    // are read as PDFDocEncoding, where 0xA0 is the euro sign. FE FF selects UTF-16 and EF BB BF
    // selects UTF-8. Blanks between hex digits are skipped, and a missing last digit counts as 0,
    // so <41 4> is 0x41 0x40, or A@. A bare CR in a literal string stays a CR.
    for (const Case& c : {Case{"(plain)", u"plain"}, Case{"(a\nb\rc)", u"a\nb\rc"},
                          Case{"(\200\204 \240 \351)", u"\u2022\u2014 \u20AC \u00E9"},
                          Case{"(\030\037)", u"\u02D8\u02DC"},
                          Case{"<FEFF00E9 20AC>", u"\u00E9\u20AC"},
                          Case{"(\357\273\277\303\251)", u"\u00E9"},
                          Case{"<41 4>", u"A@"},
                          Case{"<>", u""}}) {
        EXPECT_EQ(DecodeTextString(c.token), c.text) << c.token;
    }
}

TEST(LineBreaks, AreCrLfWithoutOneAtTheEnd) {
    EXPECT_EQ(NormaliseLineBreaks(u"a\rb\nc\r\nd\n"), u"a\r\nb\r\nc\r\nd");
    EXPECT_EQ(NormaliseLineBreaks(u""), u"");
}

TEST(RecordCopy, FollowsEveryFieldAndList) {
    TComment source;
    source.caption = u"name";
    source.kind = kAnnotWidget;
    source.d[9] = 3;
    source.fromparent = true;
    source.quads.Add()->x4 = 2;
    EditLists(source).ckids.Add()->obj = 9;
    EditLists(source).opts.Add()->text = u"one";
    EditLists(source).ink.Add()->y = 4;
    TComAppearance* a = source.apps.Add();
    a->statename = u"/On";
    a->stream = {'0', ' ', 'g'};
    a->objects.Add()->fontnr = 3;
    TComment copy;
    // The target already has an appearance with one object, so a copy that appended instead of
    // replacing would give two.
    copy.apps.Add()->objects.Add();
    CopyComment(source, copy, true);
    EXPECT_EQ(copy.caption, u"name");
    EXPECT_EQ(copy.d[9], 3);
    EXPECT_TRUE(copy.fromparent);
    EXPECT_EQ(copy.quads[0].x4, 2);
    EXPECT_EQ(ListsOf(copy).ckids[0].obj, 9);
    EXPECT_EQ(ListsOf(copy).opts[0].text, u"one");
    EXPECT_EQ(ListsOf(copy).ink[0].y, 4);
    ASSERT_EQ(copy.apps.count, 1u);
    EXPECT_EQ(copy.apps[0].stream.size(), 3u);
    ASSERT_EQ(copy.apps[0].objects.count, 1u);
    EXPECT_EQ(copy.apps[0].objects[0].fontnr, 3);
    // The undo ring's copies leave the display objects out.
    TComment light;
    // With false as the last argument the appearance is still copied with its state name, but its
    // object list stays empty.
    CopyComment(source, light, false);
    EXPECT_EQ(light.apps[0].objects.count, 0u);
    EXPECT_EQ(light.apps[0].statename, u"/On");
    // Changing the copy leaves the source alone; releasing empties the record.
    copy.apps[0].stream.clear();
    // The stream has to be a copy of its own: an edit to one record must not reach the other.
    EXPECT_EQ(source.apps[0].stream.size(), 3u);
    FreeAcom(copy);
    EXPECT_EQ(copy.apps.count, 0u);
    EXPECT_TRUE(copy.caption.empty());
}

TEST(Tables, SubtypeAndNameNumbers) {
    EXPECT_EQ(SubtypeNumber("/Widget"), 7);
    EXPECT_EQ(SubtypeNumber("/3D"), 25);
    EXPECT_EQ(SubtypeNumber("/Unknown"), 0);
    EXPECT_EQ(SubtypeName(17), "/Popup");
    EXPECT_EQ(IconNameNumber("/Comment"), 0);
    EXPECT_EQ(IconNameNumber("/TopSecret"), 20);
    // Unknown icon names give -1 because 0 is already the number of /Comment. For subtypes 0 is
    // free to mean unknown.
    EXPECT_EQ(IconNameNumber("/Other"), -1);
}

}  // namespace
}  // namespace halvora
