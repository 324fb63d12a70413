#include "app_test_support.h"
#include "foundation/options_file.h"
#include "foundation/translation.h"
#include "foundation/utf.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using namespace halvora::testing;

// ---- a complete file with a value in every field that differs from the defaults ----

struct Field {
    int group;
    std::string bytes;
};

std::vector<Field> DistinctFields() {
    std::vector<Field> f = {
        {0, Int32(0)},         {0, Int32(1)},           {1, Int32(2)},          {2, Int32(1)},
        {3, Int32(0x123456)},  {4, Int32(0)},           {5, Int32(1)},          {6, Double(300)},
        {6, Double(80)},       {6, Int32(2)},           {7, Double(1.5)},       {7, Double(-2.5)},
        {7, Double(10)},       {7, Double(12)},         {7, Byte(1)},           {8, Byte(1)},
        {8, Byte(1)},          {9, Byte(0)},            {10, Byte(1)},          {11, Byte(1)},
        {12, Byte(1)},         {13, Byte(1)},           {14, Byte(1)},          {15, Int32(0xFF)},
        {15, Int32(0xFF00)},
    };
    for (int i = 1; i <= 12; ++i) f.push_back({16, Double(0.5 * i)});
    const std::vector<Field> rest = {
        {17, Wide(u"Subject \u00e4")}, {17, Byte(1)},     {17, Wide(u"Other")},  {18, Byte(1)},
        {18, Byte(1)},          {19, Byte(1)},           {20, Byte(1)},          {21, Byte(1)},
        {21, Byte(0)},          {22, Double(120)},       {22, Double(90)},       {22, Byte(1)},
        {22, Byte(0)},          {22, Byte(0)},           {22, Byte(1)},          {23, Byte(0)},
        {24, Byte(1)},          {24, Byte(1)},           {25, Byte(1)},          {26, Double(70)},
        {27, Int32(301)},       {27, Int32(302)},        {27, Int32(303)},       {27, Int32(304)},
        {27, Int32(305)},       {27, Int32(306)},        {28, Byte(3)},          {29, Double(40)},
        {30, Byte(1)},          {31, Byte(0)},           {32, Double(150)},      {33, Byte(1)},
        {34, Double(2.5)},      {35, Byte(1)},           {36, Byte(1)},          {37, Byte(1)},
        {38, Int32(0x808080)},  {38, Double(3)},         {38, Int32(2)},         {39, Byte(1)},
        {40, Byte(1)},          {41, Byte(1)},           {42, Double(5)},        {43, Byte(1)},
        {44, Byte(1)},
    };
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

// The fields of groups 0 ... lastgroup.
std::string Join(const std::vector<Field>& fields, int lastgroup = 44) {
    std::string out;
    for (const Field& f : fields) {
        if (f.group <= lastgroup) out += f.bytes;
    }
    return out;
}

// The settings DistinctFields() holds.
TOptions DistinctOptions() {
    TOptions o;
    o.AnsichtVORLUNDLeiste1 = true;
    o.languagesetto = 2;
    o.languageaction = 2;
    o.ShowPDFCheck = true;
    o.colorsetto = 0x123456;
    o.AddArialCheck = true;
    o.printDPI = 300;
    o.printzoom = 80;
    o.printscaletopage = 2;
    o.printmovex = 1.5f;
    o.printmovey = -2.5f;
    o.printmarginx = 10;
    o.printmarginy = 12;
    o.printusephysicalres = true;
    o.ScanMultipleAtOnceCheck = true;
    o.DivideFormsCheck = true;
    o.HintToDivideFormXobjects = false;
    o.ScanUsingWIAChecked = true;
    o.CompressAsJPEGCheck = true;
    o.SelectiontypeSelectionneedstosurroundobject1 = true;
    o.ShowSplash = true;
    o.UseCMYK = true;
    o.shape1colorsetto = 0xFF;
    o.shape2colorsetto = 0xFF00;
    float* sizes[12] = {&o.predefwidthform,  &o.predefheightform,  &o.predefwidthcheck, &o.predefheightcheck,
                        &o.predefwidthcombo, &o.predefheightcombo, &o.predefwidthlist,  &o.predefheightlist,
                        &o.predefwidthstamp, &o.predefheightstamp, &o.predefwidthother, &o.predefheightother};
    for (int i = 0; i < 12; ++i) *sizes[i] = 0.5f * float(i + 1);
    o.PDFSubjectLineForm = {u"Subject \u00e4", true, u"Other"};
    o.ShowErrorMessagesCheck = true;
    o.Rulers1 = true;
    o.ShowNetWorkCheck = true;
    o.DonotFillonStartUp = true;
    o.AddTextForm.EmbedCheck = true;
    o.ZoomEd2 = 120;
    o.ZoomEd3 = 90;
    o.SaveSpaceCheck = true;
    o.ShowStatusBarCheck = false;
    o.ShowtoolMenuCheck = false;
    o.ShowToolBar = true;
    o.ShowShadingCheck = false;
    o.AddTextForm.UnicodeCheck = true;
    o.FontForm.UnicodeCheck = true;
    o.ShowPageSizeDialogCheck = true;
    o.TrennED = 70;
    o.JamShellTree1Width = 301;
    o.Panel2Height = 302;
    o.ListView1Width = 303;
    o.Panel30Width = 304;
    o.AddPagesForm = {305, 306};
    o.selectionkind = 3;
    o.CompressEd = 40;
    o.SaveUndoAfterEveryCharCheck = true;
    o.DefZoomEd = 150;
    o.DonotUseGDIPlusCheck = true;
    o.LinieEd = 2.5;
    o.NeverShowBorderCheck = true;
    o.NoIconsInMainMenu = true;
    o.UseFormGridCheck = true;
    o.AddTextForm.VarenColorComboBox2 = 0x808080;
    o.AddTextForm.LinieEd = 3;
    o.AddTextForm.FillModeCombo = 2;
    o.AddStampToAllPagesCheck = true;
    o.CreateBackupCopyCheck = true;
    o.ShowVertexesCheck = true;
    o.styleindex = 5;
    o.ShowTransparentCheck = true;
    o.streifenbilder = true;
    return o;
}

// A per-user folder, a translation without dictionary and a message sink that records.
struct OptionsFixture : ::testing::Test {
    UserHome home;
    Translation translation;
    StderrMessageSink messages;

    fs::path file() const { return home.userFolder() / "zoroptions.dat"; }
    void Store(const std::string& bytes) {
        fs::create_directories(home.userFolder());
        WriteWholeFile(file(), bytes);
    }
    int32_t Load(TOptions& o, bool noconfig = false) {
        return LoadOptions(o, translation, messages, home.progpath(), noconfig);
    }
    std::u16string ReadFailureText() const {
        return u"Couldn't open the file: " + FromUtf8((home.userFolder() / "zoroptions.dat").string());
    }
};

TEST_F(OptionsFixture, WrittenFieldsFollowTheRecordLayoutAndReadBackUnchanged) {
    const TOptions o = DistinctOptions();
    const std::string expected = Join(DistinctFields());
    ASSERT_EQ(expected.size(), 193u + 4 + 2 * 9 + 1 + 4 + 2 * 5 + 6 + 16 + 4 + 1 + 2 + 1 + 8 + 24 + 1 + 8 + 2 + 8 + 1 +
                                   8 + 3 + 16 + 3 + 8 + 2);
    EXPECT_EQ(OptionsFileBytes(o, 2), expected);

    ASSERT_TRUE(SaveOptions(o, 2, home.progpath()));
    EXPECT_EQ(ReadWholeFile(file()), expected);
    TOptions loaded;
    EXPECT_EQ(Load(loaded), 45);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(loaded, o);
    EXPECT_EQ(translation.TranslationLanguage, 1);  // the language is applied later, not by loading
}

TEST_F(OptionsFixture, DefaultsKeepTheFixedOffsetsOfTheFirstFields) {
    const std::string bytes = OptionsFileBytes(TOptions{}, 1);
    EXPECT_EQ(Int32At(bytes, 8), 1);
    EXPECT_EQ(DoubleAt(bytes, 28), 150.0);
    EXPECT_EQ(DoubleAt(bytes, 36), 100.0);
    EXPECT_EQ(Int32At(bytes, 93), 0x00FFFF);                            // fill colour: yellow
    EXPECT_EQ(DoubleAt(bytes, 97), 2.0);                                 // text field width
    EXPECT_EQ(DoubleAt(bytes, 105), static_cast<double>(kSixMillimetres));
    EXPECT_EQ(bytes.substr(193, 4 + 16), Wide(u"PDF file"));
    EXPECT_EQ(bytes.substr(214, 4 + 48), Wide(u"I send you this pdf file"));
}

TEST_F(OptionsFixture, FileCutBetweenGroupsLoadsTheGroupsBeforeTheCut) {
    struct Case {
        int lastgroup;
        std::function<void(const TOptions&)> check;
    };
    const std::vector<Case> cases = {
        {0, [](const TOptions& o) {
             EXPECT_TRUE(o.AnsichtVORLUNDLeiste1);
             EXPECT_EQ(o.languagesetto, 1);
             EXPECT_EQ(o.languageaction, 1);
         }},
        {5, [](const TOptions& o) {
             EXPECT_TRUE(o.AddArialCheck);
             EXPECT_EQ(o.printDPI, 150);
             EXPECT_EQ(o.printscaletopage, 0);
             EXPECT_EQ(o.DefZoomEd, 100);
         }},
        {16, [](const TOptions& o) {
             EXPECT_EQ(o.predefheightother, 6.0f);
             EXPECT_EQ(o.PDFSubjectLineForm, TPDFSubjectLineFormOptions{});
         }},
        {17, [](const TOptions& o) {
             EXPECT_EQ(o.PDFSubjectLineForm.Edit2, u"Other");
             EXPECT_FALSE(o.ShowErrorMessagesCheck);
         }},
        {43, [](const TOptions& o) {
             EXPECT_TRUE(o.ShowTransparentCheck);
             EXPECT_FALSE(o.streifenbilder);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cut after group " + std::to_string(c.lastgroup));
        Store(Join(DistinctFields(), c.lastgroup));
        TOptions o;
        EXPECT_EQ(Load(o), c.lastgroup + 1);
        EXPECT_TRUE(messages.shown().empty());
        c.check(o);
    }
}

TEST_F(OptionsFixture, FailedReadInsideAGroupReportsTheFileAndKeepsEarlierGroups) {
    const std::string upto5 = Join(DistinctFields(), 5);
    const std::string upto16 = Join(DistinctFields(), 16);
    struct Case {
        const char* name;
        std::string bytes;
        int32_t groups;
    };
    const std::vector<Case> cases = {
        {"empty file", "", 0},
        {"cut inside the first group", Int32(0) + "\x01\x00", 0},
        {"cut inside the print group", upto5 + Double(300) + "\x01\x02\x03", 6},
        {"subject longer than the file", upto16 + Int32(1'000'000'000) + "ab", 17},
        {"negative subject length", upto16 + Int32(-2) + Byte(0) + Wide(u"x"), 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages = StderrMessageSink();
        Store(c.bytes);
        TOptions o;
        EXPECT_EQ(Load(o), c.groups);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0], ReadFailureText());
        EXPECT_TRUE(messages.errorShown());
        // The group that failed is not applied, the one before it is.
        EXPECT_EQ(o.AddArialCheck, c.groups >= 6);
        EXPECT_EQ(o.printDPI, c.groups >= 7 ? 300 : 150);
        EXPECT_EQ(o.PDFSubjectLineForm, TPDFSubjectLineFormOptions{});
        EXPECT_EQ(o.predefwidthform, c.groups >= 17 ? 0.5f : 2.0f);
    }
}

TEST_F(OptionsFixture, MissingFileAndNoConfigLeaveTheDefaultsSilently) {
    TOptions o;
    o.languagesetto = 7;
    translation.TranslationLanguage = 7;
    EXPECT_EQ(Load(o), 0);
    EXPECT_EQ(o, TOptions{});
    EXPECT_EQ(translation.TranslationLanguage, 1);

    Store(Join(DistinctFields()));
    TOptions skipped;
    EXPECT_EQ(Load(skipped, /*noconfig=*/true), 0);
    EXPECT_EQ(skipped, TOptions{});
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(OptionsFixture, StoredValuesCheckOnlyWhatTheirFieldAllows) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> fields;
        std::function<void(const TOptions&)> check;
    };
    const std::vector<Case> cases = {
        {"panel flag counts only as 1", {{2, Int32(2)}}, [](const TOptions& o) { EXPECT_FALSE(o.AnsichtVORLUNDLeiste1); }},
        {"show-PDF flag counts when non-zero", {{4, Int32(-5)}}, [](const TOptions& o) { EXPECT_TRUE(o.ShowPDFCheck); }},
        {"French", {{3, Int32(2)}}, [](const TOptions& o) {
             EXPECT_EQ(o.languagesetto, 2);
             EXPECT_EQ(o.languageaction, 2);
         }},
        {"language beyond the actions", {{3, Int32(25)}}, [](const TOptions& o) {
             EXPECT_EQ(o.languagesetto, 25);
             EXPECT_EQ(o.languageaction, 1);
         }},
        {"negative language", {{3, Int32(-1)}}, [](const TOptions& o) { EXPECT_EQ(o.languageaction, 1); }},
        {"English (mm) with German", {{3, Int32(1)}, {6, Int32(1)}},
         [](const TOptions& o) { EXPECT_FALSE(o.LanguageEnglish2); }},
        {"English (mm) with English", {{3, Int32(0)}, {6, Int32(1)}},
         [](const TOptions& o) { EXPECT_TRUE(o.LanguageEnglish2); }},
        {"English (mm) only as 1", {{3, Int32(0)}, {6, Int32(3)}},
         [](const TOptions& o) { EXPECT_FALSE(o.LanguageEnglish2); }},
        {"any non-zero byte checks", {{20, Byte(0x80)}}, [](const TOptions& o) { EXPECT_TRUE(o.CompressAsJPEGCheck); }},
        {"other subject line", {{39, Byte(7)}}, [](const TOptions& o) { EXPECT_TRUE(o.PDFSubjectLineForm.RadioButton2); }},
        {"subject of the radio button 1", {{39, Byte(0)}},
         [](const TOptions& o) { EXPECT_FALSE(o.PDFSubjectLineForm.RadioButton2); }},
        {"selection kind 7", {{64, Byte(7)}}, [](const TOptions& o) { EXPECT_EQ(o.selectionkind, 7); }},
        {"selection kind 8 checks none", {{64, Byte(8)}}, [](const TOptions& o) { EXPECT_EQ(o.selectionkind, 0); }},
        {"embed all new fonts also checks both embed boxes", {{45, Byte(0)}, {67, Byte(1)}},
         [](const TOptions& o) {
             EXPECT_TRUE(o.AddTextForm.EmbedCheck);
             EXPECT_TRUE(o.FontForm.EmbedCheck);
         }},
        {"style 21", {{80, Double(21)}}, [](const TOptions& o) { EXPECT_EQ(o.styleindex, 21); }},
        {"style 22 checks none", {{80, Double(22)}}, [](const TOptions& o) { EXPECT_EQ(o.styleindex, 0); }},
        {"style 5.5 checks none", {{80, Double(5.5)}}, [](const TOptions& o) { EXPECT_EQ(o.styleindex, 0); }},
        {"style NaN checks none", {{80, Double(std::numeric_limits<double>::quiet_NaN())}},
         [](const TOptions& o) { EXPECT_EQ(o.styleindex, 0); }},
        {"single beyond its range", {{8, Double(1e300)}, {9, Double(-1e300)}}, [](const TOptions& o) {
             EXPECT_EQ(o.printDPI, std::numeric_limits<float>::max());
             EXPECT_EQ(o.printzoom, -std::numeric_limits<float>::max());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Field> fields = DistinctFields();
        for (const auto& [n, bytes] : c.fields) fields[static_cast<size_t>(n - 1)].bytes = bytes;
        Store(Join(fields));
        TOptions o;
        EXPECT_EQ(Load(o), 45);
        c.check(o);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(OptionsFixture, WrittenValuesFollowTheirFieldRules) {
    TOptions o;
    o.DefZoomEd = 150.7;
    o.selectionkind = 9;
    o.styleindex = -1;
    const std::string bytes = OptionsFileBytes(o, 4);
    EXPECT_EQ(Int32At(bytes, 8), 4);  // the language in use, not languagesetto
    // Default zoom (field 68), selection kind (64) and style (80) counted from the end: 82 and 81
    // are a byte each, 80 a double, ...
    const size_t end = bytes.size();
    EXPECT_EQ(DoubleAt(bytes, end - 2 - 8), 0.0);
    const size_t zoom = end - (2 + 8 + 3 + 4 + 8 + 4 + 3 + 8 + 1 + 8);
    EXPECT_EQ(DoubleAt(bytes, zoom), 150.0);
    EXPECT_EQ(bytes[zoom - 2 - 8 - 1], 0);  // the selection kind
}

TEST(OptionsFolder, PerUserFolderFollowsTheEnvironment) {
    ScratchFolder scratch;
    const fs::path prog = scratch.path() / "prog";
    {
        EnvOverride data("XDG_DATA_HOME", (scratch.path() / "data").string());
        EnvOverride home("HOME", (scratch.path() / "home").string());
        EXPECT_EQ(GetProgramDir(false, prog), scratch.path() / "data" / "Vorlund" / "Halvora 3" / "");
        EXPECT_FALSE(fs::exists(scratch.path() / "data"));
        GetProgramDir(true, prog);
        EXPECT_TRUE(fs::is_directory(scratch.path() / "data" / "Vorlund" / "Halvora 3"));
    }
    {
        EnvOverride data("XDG_DATA_HOME", "relative/data");
        EnvOverride home("HOME", (scratch.path() / "home").string());
        EXPECT_EQ(GetProgramDir(false, prog), scratch.path() / "home" / ".local" / "share" / "Vorlund" / "Halvora 3" / "");
    }
    {
        EnvOverride data("XDG_DATA_HOME", std::nullopt);
        EnvOverride home("HOME", std::nullopt);
        EXPECT_EQ(GetProgramDir(true, prog), prog / "");
    }
}

TEST_F(OptionsFixture, UnwritableFolderFailsSilently) {
    fs::create_directories(home.userFolder().parent_path());
    WriteWholeFile(home.userFolder(), "a file where the folder belongs");
    EXPECT_FALSE(SaveOptions(TOptions{}, 1, home.progpath()));
    EXPECT_EQ(ReadWholeFile(home.userFolder()), "a file where the folder belongs");
}

class AnsweringPrompter final : public Prompter {
public:
    explicit AnsweringPrompter(bool yes) : yes_(yes) {}
    std::optional<std::string> askPassword(std::u16string_view) override { return std::nullopt; }
    bool askYesNo(std::u16string_view question, bool) override {
        questions.emplace_back(question);
        return yes_;
    }
    std::vector<std::u16string> questions;

private:
    bool yes_;
};

TEST_F(OptionsFixture, DeleteCommandsEraseTheirOwnFileOnYesOnly) {
    Store("options");
    WriteWholeFile(home.userFolder() / "zorstamps.dat", "stamps");

    AnsweringPrompter no(false);
    EXPECT_FALSE(DelStampsBtnExecute(translation, no, home.progpath()));
    EXPECT_FALSE(DeleteConfigBtnExecute(translation, no, home.progpath()));
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_TRUE(fs::exists(home.userFolder() / "zorstamps.dat"));

    AnsweringPrompter yes(true);
    EXPECT_TRUE(DelStampsBtnExecute(translation, yes, home.progpath()));
    EXPECT_FALSE(fs::exists(home.userFolder() / "zorstamps.dat"));
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_TRUE(DeleteConfigBtnExecute(translation, yes, home.progpath()));
    EXPECT_FALSE(fs::exists(file()));
    // Yes ends the program even when there is nothing left to erase.
    EXPECT_TRUE(DeleteConfigBtnExecute(translation, yes, home.progpath()));
    ASSERT_EQ(yes.questions.size(), 3u);
    EXPECT_EQ(yes.questions[0], u"Do you want to delete the configuration file?");
}

}  // namespace
}  // namespace halvora
