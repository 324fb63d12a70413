// The logic the search and small dialogs carry: Find in the content editors, the crop-picture
// clicks and the fonts list's "Save font..." (compared with mutool extract).
#include "edit/objects/picture_crop.h"
#include "edit/text/font_saving.h"
#include "edit/text/memo_search.h"
#include "edit_fixture.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using namespace halvora::testing;

TEST(MemoSearch, FindsTheNextOccurrenceWithoutRegardToCase) {
    const std::u16string text = u"BT /F1 12 Tf\n(Hello) Tj\nET\nbt (hello) Tj et";
    struct Case {
        std::u16string needle;
        size_t from;
        std::optional<size_t> at;
    };
    const Case cases[] = {
        {u"hello", 0, 14},
        {u"hello", 14, 14},            // a hit at the caret itself
        {u"hello", 15, 31},            // the next one after the caret
        {u"HELLO", 33, std::nullopt},  // after the last hit: none, though earlier ones exist
        {u"bt", 0, 0},
        {u"bt", 1, 27},
        {u"\n(", 0, 12},               // across a line break
        {u"", 0, std::nullopt},
        {u"Tj", 1000, std::nullopt},   // a caret beyond the text
        {u"missing", 0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FindInMemo(text, c.needle, c.from), c.at) << c.from;
}

TEST(PictureCrop, ClicksSetTheCornersInPicturePixels) {
    PictureCrop crop;
    crop.Click(10, 20, 50);
    EXPECT_EQ(crop.crop.left, 20);
    EXPECT_EQ(crop.crop.top, 40);
    EXPECT_EQ(crop.cropmode, 1);
    crop.Click(99, 75, 300);  // truncated: 33, 25
    EXPECT_EQ(crop.crop.right, 33);
    EXPECT_EQ(crop.crop.bottom, 25);
    EXPECT_EQ(crop.cropmode, 0);
    crop.Click(5, 5, 0);  // a zoom below 1 counts as 1 per cent
    EXPECT_EQ(crop.crop.left, 500);

    const PictureCrop shown{TRect{20, 40, 101, 81}, 0};
    const CropPictureView v = shown.View(201, 99, 50);
    EXPECT_EQ(v.width, 100);
    EXPECT_EQ(v.height, 49);
    EXPECT_EQ(v.left, 10);
    EXPECT_EQ(v.top, 20);
    EXPECT_EQ(v.right, 50);
    EXPECT_EQ(v.bottom, 40);
    // Large pictures at a large zoom do not overflow.
    EXPECT_EQ(shown.View(100000, 100000, 1000).width, 1000000);
}

// The font programs mutool extract writes for the PDF file (one file per font descriptor).
std::set<std::string> MutoolFonts(const fs::path& pdf, const fs::path& folder) {
    std::set<std::string> fonts;
    fs::create_directories(folder);
    if (!Shell("cd '" + folder.string() + "' && mutool extract '" + pdf.string() + "'")) return fonts;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("font-", 0) == 0) fonts.insert(ReadFile(entry.path()));
    }
    return fonts;
}

TEST(SaveFont, WritesTheProgramMutoolExtractsAndNothingWithoutOne) {
    if (std::system("command -v mutool >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool is not installed";
    const fs::path corpus = fs::path(HALVORA_CORPUS_DIR) / "pdfjs";
    struct Case {
        const char* file;
        size_t programs;  // embedded programs
        size_t without;   // fonts without one
    };
    // Type 1C beside a font that is not embedded, two Type 1, two CID TrueType fonts.
    const Case cases[] = {{"ShowText-ShadingPattern.pdf", 1, 1},
                          {"annotation-text-without-popup.pdf", 2, 0},
                          {"bigboundingbox.pdf", 2, 0}};
    for (const Case& c : cases) {
        const fs::path pdf = corpus / c.file;
        if (!fs::exists(pdf)) GTEST_SKIP() << "corpus file missing: " << c.file;
        auto f = EditFixture::FromPdf(ReadFile(pdf));
        DocumentState& doc = f->doc();
        const std::set<std::string> expected = MutoolFonts(pdf, f->folder() / "mutool");
        EXPECT_EQ(expected.size(), c.programs) << c.file;
        std::set<std::string> written;
        size_t without = 0;
        for (uint32_t i = 0; i < doc.fontrecords.fonts.count; ++i) {
            const auto n = static_cast<int32_t>(i);
            const fs::path out = f->folder() / ("saved-" + std::to_string(i));
            if (SaveFontProgram(doc, n, out)) {
                written.insert(ReadFile(out));
                const bool type1 = doc.fontrecords.fonts[i].fontsubtype == 1;
                EXPECT_EQ(ProposedFontFileType(doc, n), type1 ? FontFileType::CffType1 : FontFileType::OpenType);
            } else {
                EXPECT_FALSE(fs::exists(out)) << c.file << " font " << i;
                ++without;
            }
        }
        EXPECT_EQ(written, expected) << c.file;
        EXPECT_EQ(without, c.without) << c.file;
    }
}

TEST(SaveFont, AFileThatCannotBeCreatedIsReported) {
    const fs::path pdf = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "bigboundingbox.pdf";
    if (!fs::exists(pdf)) GTEST_SKIP() << "corpus file missing";
    auto f = EditFixture::FromPdf(ReadFile(pdf));
    int32_t embedded = -1;
    for (uint32_t i = 0; i < f->doc().fontrecords.fonts.count && embedded < 0; ++i)
        if (!SavableFontProgram(f->doc(), static_cast<int32_t>(i)).empty()) embedded = static_cast<int32_t>(i);
    ASSERT_GE(embedded, 0);
    EXPECT_FALSE(SaveFontProgram(f->doc(), embedded, f->folder() / "no" / "such" / "folder.ttf"));
    ASSERT_TRUE(f->services().messages.errorShown());
    EXPECT_NE(f->services().messages.shown().back().find(u"folder.ttf"), std::u16string::npos);
    // Out of range: nothing, no message.
    EXPECT_TRUE(SavableFontProgram(f->doc(), -1).empty());
    EXPECT_TRUE(SavableFontProgram(f->doc(), 100000).empty());
}

}  // namespace
}  // namespace halvora
