// Optional-content properties: what is read of a property dictionary and whether the content it
// marks is visible for the groups' states under every membership policy.
#include "graphics_fixture.h"

#include "pdf/content/optional_content_visibility.h"
#include "pdf/resources/optional_content_property_reader.h"

namespace halvora::testing {
namespace {

class OptionalContent : public GraphicsResources {
protected:
    // Objects 5 and 7 are groups the document lists; 9 is a group it does not list.
    ClassicPdf Groups() {
        ClassicPdf pdf;
        pdf.Obj(5, "<</Type /OCG /Name (Five)>>");
        pdf.Obj(7, "<</Type /OCG /Name (Seven)>>");
        pdf.Obj(9, "<</Type /OCG /Name (Unlisted)>>");
        return pdf;
    }

    void SetGroups(bool five, bool seven) {
        doc.ocprops.ocgs.Clear();
        TOCGEntry* g = doc.ocprops.ocgs.Add();
        g->obj = 5;
        g->visible = five;
        g = doc.ocprops.ocgs.Add();
        g->obj = 7;
        g->visible = seven;
    }

    // Registers object num as the property /MC0 of page 0 and reads it.
    const TProperty& ReadProperty(ClassicPdf pdf, int num, const std::string& body) {
        pdf.Obj(num, body);
        Load(pdf);
        RegisterPageProperty(doc, 0, W("/MC0"), ObjectAt(num), num, 0);
        ReadInProperties(doc);
        return doc.properties[doc.properties.count - 1];
    }
};

TEST_F(OptionalContent, MembershipDictionaryRead) {
    const TProperty& p =
        ReadProperty(Groups(), 20, "<</Type /OCMD /OCGs [5 0 R 7 0 R] /P /AllOn /Name (Both <\\(layers\\)>)>>");
    EXPECT_TRUE(p.interpreted);
    EXPECT_TRUE(p.isocmd);
    EXPECT_EQ(p.vistype, kVisAllOn);
    ASSERT_TRUE(p.name.has_value());
    EXPECT_EQ(*p.name, u"Both <(layers)>");
    ASSERT_EQ(p.ocgs.count, 2u);
    EXPECT_EQ(p.ocgs[0].obj, 5);
    EXPECT_EQ(p.ocgs[1].obj, 7);
    EXPECT_EQ(p.obj, 20);
    EXPECT_EQ(p.pages[0].name, W("/MC0"));
}

struct GroupListCase {
    const char* ocgs;
    std::vector<int32_t> objects;
};

TEST_F(OptionalContent, GroupListForms) {
    const GroupListCase cases[] = {
        {"[5 0 R 7 0 R]", {5, 7}},
        // A single reference names a list of one group.
        {"5 0 R", {5}},
        {"[7 0 R]", {7}},
        // A triple that is no reference is skipped whole; reading goes on with the next three.
        {"[/X /Y /Z 7 0 R]", {7}},
        {"[]", {}},
        // A bad number gives the group 0.
        {"[x 0 R]", {0}},
        {"/Foo", {}},
    };
    for (const GroupListCase& c : cases) {
        SCOPED_TRACE(c.ocgs);
        doc.properties.Clear();
        const TProperty& p = ReadProperty(Groups(), 20, std::string("<</Type /OCMD /OCGs ") + c.ocgs + ">>");
        ASSERT_EQ(p.ocgs.count, c.objects.size());
        for (size_t i = 0; i < c.objects.size(); ++i) EXPECT_EQ(p.ocgs[i].obj, c.objects[i]);
    }
}

TEST_F(OptionalContent, PolicyNames) {
    const std::pair<const char*, int32_t> cases[] = {
        {"/AnyOn", kVisAnyOn}, {"/AllOn", kVisAllOn}, {"/AnyOff", kVisAnyOff},
        {"/AllOff", kVisAllOff}, {"/Sometimes", kVisAnyOn},
    };
    for (const auto& [name, vistype] : cases) {
        SCOPED_TRACE(name);
        doc.properties.Clear();
        const TProperty& p = ReadProperty(Groups(), 20, std::string("<</Type /OCMD /OCGs [5 0 R] /P ") + name + ">>");
        EXPECT_EQ(p.vistype, vistype);
    }
}

TEST_F(OptionalContent, VisibilityExpressionsDecideOverGroupsAndPolicy) {
    SetGroups(true, false);
    const std::pair<std::string, bool> cases[] = {
        {"[/And 5 0 R 9 0 R]", true},
        {"[/And 5 0 R 7 0 R]", false},
        {"[/Or 7 0 R 5 0 R]", true},
        {"[/Not 7 0 R]", true},
        {"[/Not [/Or 5 0 R 7 0 R]]", false},
        {"[/And 5 0 R [/Not 7 0 R] [/Or 7 0 R 9 0 R]]", true},
        // No well-formed expression: /OCGs and /P decide, and group 7 is off.
        {"[/Not 5 0 R 9 0 R]", false},
        {"[/Xor 5 0 R]", false},
        {"[/And]", false},
        {"[/And 5 0]", false},
        {"[/Or 5 0 R", false},
        {std::string(5000, '[') + "/Not 7 0 R" + std::string(5000, ']'), false},
    };
    for (const auto& [expression, visible] : cases) {
        SCOPED_TRACE(expression.substr(0, 60));
        doc.properties.Clear();
        const TProperty& p =
            ReadProperty(Groups(), 20, "<</Type /OCMD /OCGs [7 0 R] /P /AllOn /VE " + expression + ">>");
        EXPECT_EQ(GetVisibleFormProp(doc, &p), visible);
    }
}

struct PolicyCase {
    int32_t vistype;
    bool five, seven;
    bool visible;
};

TEST_F(OptionalContent, VisibilityByPolicyOverTwoGroups) {
    const PolicyCase cases[] = {
        {kVisAnyOn, true, true, true},    {kVisAnyOn, true, false, true},    {kVisAnyOn, false, false, false},
        {kVisAllOn, true, true, true},    {kVisAllOn, true, false, false},   {kVisAllOn, false, false, false},
        {kVisAnyOff, true, true, false},  {kVisAnyOff, false, true, true},   {kVisAnyOff, false, false, true},
        {kVisAllOff, true, true, false},  {kVisAllOff, true, false, false},  {kVisAllOff, false, false, true},
        {7, true, true, false},
    };
    TProperty p;
    p.isocmd = true;
    p.ocgs.Add()->obj = 5;
    p.ocgs.Add()->obj = 7;
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.vistype << " " << c.five << c.seven);
        SetGroups(c.five, c.seven);
        p.vistype = c.vistype;
        EXPECT_EQ(GetVisibleFormProp(doc, &p), c.visible);
    }
}

TEST_F(OptionalContent, SingleReferenceMembershipFollowsItsGroup) {
    const TProperty& p = ReadProperty(Groups(), 20, "<</Type /OCMD /OCGs 7 0 R /P /AllOn>>");
    SetGroups(false, true);
    EXPECT_TRUE(GetVisibleFormProp(doc, &p));
    SetGroups(true, false);
    EXPECT_FALSE(GetVisibleFormProp(doc, &p));
}

TEST_F(OptionalContent, PlainGroupFollowsItsOwnState) {
    ClassicPdf pdf = Groups();
    Load(pdf);
    RegisterPageProperty(doc, 0, W("/OC1"), ObjectAt(7), 7, 0);
    RegisterPageProperty(doc, 0, W("/OC2"), ObjectAt(9), 9, 0);
    ReadInProperties(doc);
    const TProperty& seven = doc.properties[0];
    const TProperty& unlisted = doc.properties[1];
    EXPECT_FALSE(seven.isocmd);
    ASSERT_TRUE(seven.name.has_value());
    EXPECT_EQ(*seven.name, u"Seven");
    SetGroups(true, false);
    EXPECT_FALSE(GetVisibleFormProp(doc, &seven));
    SetGroups(false, true);
    EXPECT_TRUE(GetVisibleFormProp(doc, &seven));
    // A group the document's list does not know is shown.
    SetGroups(false, false);
    EXPECT_TRUE(GetVisibleFormProp(doc, &unlisted));
    EXPECT_TRUE(getocgvisible(doc, 9, 0));
    EXPECT_FALSE(getocgvisible(doc, 5, 0));
    EXPECT_TRUE(getocgvisible(doc, 5, 1));
}

TEST_F(OptionalContent, MembershipWithoutGroupsIsHidden) {
    SetGroups(true, true);
    const char* bodies[] = {
        "<</Type /OCMD /P /AnyOff>>",
        "<</Type /OCMD /VE [/And]>>",
        "<</Type /OCMD /OCGs 99 0>>",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        doc.properties.Clear();
        const TProperty& p = ReadProperty(Groups(), 20, body);
        EXPECT_FALSE(GetVisibleFormProp(doc, &p));
    }
}

TEST_F(OptionalContent, PropertiesSharedByObject) {
    ClassicPdf pdf = Groups();
    pdf.Obj(20, "<</Type /OCMD /OCGs [5 0 R]>>");
    pdf.Raw("30 0 obj\n<</Properties <</D <</Type /OCMD /OCGs [7 0 R] /P /AllOff>> >> >>\nendobj\n");
    Load(pdf);
    RegisterPageProperty(doc, 0, W("/MC0"), ObjectAt(20), 20, 0);
    RegisterPageProperty(doc, 1, W("/MC1"), ObjectAt(20), 20, 0);
    const int32_t direct = Where(pdf, "<</Type /OCMD /OCGs [7");
    RegisterPageProperty(doc, 1, W("/D"), direct, 0, 0);
    ASSERT_EQ(doc.properties.count, 2u);
    EXPECT_EQ(doc.properties[0].pages.count, 2u);
    EXPECT_EQ(doc.properties[0].pages[1].page, 1);
    EXPECT_EQ(doc.properties[1].obj, 0);
    ReadInProperties(doc);
    EXPECT_EQ(doc.properties[1].vistype, kVisAllOff);
    ASSERT_EQ(doc.properties[1].ocgs.count, 1u);
    EXPECT_EQ(doc.properties[1].ocgs[0].obj, 7);
}

TEST_F(OptionalContent, NoPropertyHidesNothing) { EXPECT_TRUE(GetVisibleFormProp(doc, nullptr)); }

}  // namespace
}  // namespace halvora::testing
