// The DXF panel's options kept between runs: what is written is read back, foreign lines survive a
// save, and stored values the controls could not hold leave the defaults.
#include "export/dxf_options_storage.h"

#include "app/app_test_support.h"
#include "model/document_state.h"
#include "app/first_show.h"
#include "app/shut_down.h"
#include "app/start_up.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace halvora {
namespace {

DxfExportOptions NonDefaults() {
    DxfExportOptions o;
    o.CurrentPageCheck = false;
    o.AllPagesCheck = true;
    o.ConvertTextCheck = false;
    o.TextasVectorCheck = true;
    o.FontBox = "Liberation Serif, \"Book\" = ;#[x]\\";
    o.UsemmCheck = true;
    o.ScaleFontEd = 41;
    o.DivideEd = 3;
    o.createarcsCheck = true;
    o.DoNoExportFilledCheck = true;
    o.DonotExportWhiteLinesCheck = true;
    return o;
}

bool Same(const DxfExportOptions& a, const DxfExportOptions& b) {
    return a.CurrentPageCheck == b.CurrentPageCheck && a.AllPagesCheck == b.AllPagesCheck &&
           a.ConvertTextCheck == b.ConvertTextCheck && a.TextasVectorCheck == b.TextasVectorCheck &&
           a.FontBox == b.FontBox && a.UsemmCheck == b.UsemmCheck && a.ScaleFontEd == b.ScaleFontEd &&
           a.DivideEd == b.DivideEd && a.createarcsCheck == b.createarcsCheck &&
           a.DoNoExportFilledCheck == b.DoNoExportFilledCheck &&
           a.DonotExportWhiteLinesCheck == b.DonotExportWhiteLinesCheck;
}

TEST(DxfOptionsStorage, WhatIsSavedIsLoadedAndDefaultsWithoutAFile) {
    const auto folder = std::filesystem::temp_directory_path() / ("halvora-dxfopt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    DxfExportOptions loaded;
    LoadDxfOptions(folder, loaded);
    EXPECT_TRUE(Same(loaded, DxfExportOptions{}));
    EXPECT_EQ(loaded.FontBox, "Arial");

    ASSERT_TRUE(SaveDxfOptions(folder, NonDefaults()));
    LoadDxfOptions(folder, loaded);
    EXPECT_TRUE(Same(loaded, NonDefaults())) << loaded.FontBox;

    // Saving again changes the values in place, without a second group or repeated keys.
    ASSERT_TRUE(SaveDxfOptions(folder, DxfExportOptions{}));
    std::ifstream in(folder / kFormStorageFileName);
    std::stringstream text;
    text << in.rdbuf();
    const std::string ini = text.str();
    EXPECT_EQ(ini.find("[TMainForm]"), ini.rfind("[TMainForm]"));
    EXPECT_EQ(ini.find("DivideEd="), ini.rfind("DivideEd="));
    LoadDxfOptions(folder, loaded);
    EXPECT_TRUE(Same(loaded, DxfExportOptions{}));
    std::filesystem::remove_all(folder);
}

TEST(DxfOptionsStorage, OtherGroupsAndKeysAreKept) {
    const std::string before =
        "[TGridWidthForm]\nGridInEd=0.1\n\n[TMainForm]\nWindowState=2\nDivideEd=7\nDivideEd=9\n[Other]\nDivideEd=5\n";
    const std::string after = WithDxfOptions(before, kMainFormGroup, NonDefaults());
    EXPECT_NE(after.find("[TGridWidthForm]\nGridInEd=0.1\n"), std::string::npos);
    EXPECT_NE(after.find("WindowState=2\nDivideEd=3\n"), std::string::npos);
    EXPECT_NE(after.find("[Other]\nDivideEd=5\n"), std::string::npos);
    EXPECT_EQ(after.find("DivideEd=9"), std::string::npos);
    DxfExportOptions read;
    ReadDxfOptions(after, kMainFormGroup, read);
    EXPECT_TRUE(Same(read, NonDefaults()));
}

TEST(DxfOptionsStorage, ValuesTheControlsCannotHoldAreNotTaken) {
    struct Case {
        const char* line;
        int divide;
        int scale;
        bool allPages;
        const char* font;
    } cases[] = {
        {"DivideEd=0", 1, 100, false, "Arial"},        // below the range: the lowest value
        {"DivideEd=1000", 100, 100, false, "Arial"},   // above: the highest
        {"DivideEd=ten", 10, 100, false, "Arial"},     // not a number
        {"DivideEd=12.5", 10, 100, false, "Arial"},
        {"ScaleFontEd=-3", 10, 1, false, "Arial"},
        {"AllPagesCheck=true", 10, 100, false, "Arial"},  // both page ranges checked: the default
        {"AllPagesCheck=yes", 10, 100, false, "Arial"},
        {"FontBox=", 10, 100, false, "Arial"},
        {"FontBox=\"a\x01b\"", 10, 100, false, "Arial"},
        {"FontBox = DejaVu Sans ", 10, 100, false, "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        DxfExportOptions o;
        ReadDxfOptions(std::string("[TMainForm]\n") + c.line + "\n", kMainFormGroup, o);
        EXPECT_EQ(o.DivideEd, c.divide) << c.line;
        EXPECT_EQ(o.ScaleFontEd, c.scale) << c.line;
        EXPECT_EQ(o.AllPagesCheck, c.allPages) << c.line;
        EXPECT_TRUE(o.CurrentPageCheck) << c.line;
        EXPECT_EQ(o.FontBox, c.font) << c.line;
    }
    DxfExportOptions o;
    ReadDxfOptions("[TMainForm]\r\nCurrentPageCheck=false\r\nAllPagesCheck=true\r\n", kMainFormGroup, o);
    EXPECT_TRUE(o.AllPagesCheck);
    EXPECT_FALSE(o.CurrentPageCheck);
    ReadDxfOptions("[TDXFExportForm]\nDivideEd=4\n", kMainFormGroup, o);
    EXPECT_EQ(o.DivideEd, 10);
}

TEST(DxfOptionsStorage, TheProgramRestoresWhatItKeptAtClose) {
    testing::UserHome home;
    std::filesystem::create_directories(home.progpath());
    HeadlessServices hs;
    {
        DocumentState doc(hs.services());
        FormCreate(doc, {}, home.progpath());
        FormShow(doc);
        EXPECT_TRUE(Same(doc.program.dxfexport, DxfExportOptions{}));
        doc.program.dxfexport = NonDefaults();
        FormClose(doc);
    }
    DocumentState next(hs.services());
    FormCreate(next, {}, home.progpath());
    FormShow(next);
    EXPECT_TRUE(Same(next.program.dxfexport, NonDefaults()));
    EXPECT_TRUE(std::filesystem::exists(home.userFolder() / kFormStorageFileName));
}

}  // namespace
}  // namespace halvora
