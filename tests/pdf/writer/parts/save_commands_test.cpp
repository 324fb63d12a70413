// The save commands without their dialogs: Save of a never-saved document, a cancelled Save as,
// the encrypted save over an existing file with a backup, and the commands that embed fonts
// (they fetch the installed fonts before the save and leave their switches cleared).
#include "parts_fixture.h"

#include "model/modified_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/save_commands.h"

namespace halvora::testing {
namespace {

namespace fs = std::filesystem;

class SaveCommands : public SaveFixture {
protected:
    // A page with a TrueType font that the file does not embed; with type1, a Type1 font too.
    static std::string TrueTypeFile(bool type1) {
        const std::string tt =
            "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 32 /Widths [ 278 ] "
            "/Encoding /WinAnsiEncoding /FontDescriptor 7 0 R >>";
        const std::string desc =
            "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [ -665 -325 2000 1006 ] "
            "/ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 >>";
        return OnePageFile({}, {}, {tt, desc}, type1 ? "/F1 5 0 R /TT 6 0 R" : "/TT 6 0 R");
    }

    TPDFFont* Font(const std::u16string& basefont) {
        for (TPDFFont& f : doc.fontrecords.fonts) {
            if (f.basefont == basefont) return &f;
        }
        return nullptr;
    }

    size_t FilesIn(const fs::path& dir) const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
};

TEST_F(SaveCommands, SaveOfANeverSavedDocumentIsSaveAsAndCancelChangesNothing) {
    Open(doc, OnePageFile());
    doc.opening.afilename.clear();
    SetStateToModified(doc);
    // The dialog cancelled: no name.
    SaveActionExecute(doc);
    EXPECT_TRUE(doc.opening.afilename.empty());
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_FALSE(doc.flags.SaveWasSuccessful);
    EXPECT_FALSE(doc.flags.insavedocument);
    SaveActionExecute(doc, Path("chosen.pdf"));
    EXPECT_TRUE(doc.flags.SaveWasSuccessful);
    EXPECT_EQ(doc.opening.afilename, Path("chosen.pdf"));
    EXPECT_FALSE(doc.flags.modifieddocument);
    EXPECT_FALSE(doc.flags.insavedocument);
    EXPECT_EQ(ReadFile(Path("chosen.pdf")).substr(0, 5), "%PDF-");
}

TEST_F(SaveCommands, EncryptedSaveOverAnExistingFileKeepsABackupAndNoPlainCopy) {
    Open(doc, OnePageFile());
    const std::string before = ReadFile(Path("in.pdf"));
    doc.program.options.CreateBackupCopyCheck = true;
    doc.saveoptions.EncryptCheck = true;
    doc.saveoptions.NoEncryptCheck = false;
    doc.saveoptions.UPassEd = "user";
    doc.saveoptions.OPassED = "owner";
    doc.saveoptions.bit128encCheck = true;
    SetStateToModified(doc);
    SaveActionExecute(doc);
    ASSERT_TRUE(doc.flags.SaveWasSuccessful);
    EXPECT_FALSE(doc.flags.modifieddocument);
    EXPECT_EQ(doc.opening.afilename, Path("in.pdf"));
    // The old file is in the backup folder; the folder holds nothing else (no plain "decrpt" copy).
    EXPECT_EQ(ReadFile((folder / "__history" / "in.pdf.~1~").string()), before);
    EXPECT_EQ(FilesIn(folder), 2u);
    const std::string saved = ReadFile(Path("in.pdf"));
    EXPECT_NE(saved.find("/Encrypt "), std::string::npos);
    EXPECT_EQ(saved.find("(one) Tj"), std::string::npos) << "the content is not in clear";
    // It opens again with the user password, encrypted with 128 bits.
    HeadlessServices hs3;
    hs3.prompter = PresetPrompter({"user"});
    DocumentState again(hs3.services());
    ASSERT_TRUE(openthePDFnow(again, Path("in.pdf")));
    ASSERT_EQ(again.pages.count, 1u);
    LoadPageContent(again, again.pages[0]);
    EXPECT_NE(std::string(again.pages[0].content.begin(), again.pages[0].content.end()).find("(one) Tj"),
              std::string::npos);
    EXPECT_TRUE(again.saveoptions.EncryptCheck);
    EXPECT_TRUE(again.saveoptions.bit128encCheck);
}

TEST_F(SaveCommands, EmbeddingCommandsFetchTheFontsFirstAndClearTheirSwitch) {
    Open(doc, TrueTypeFile(false));
    TPDFFont* tt = Font(u"/Arial");
    ASSERT_NE(tt, nullptr);
    ASSERT_TRUE(tt->fontdata.empty());
    bool switchSeen = false;
    bool fontsSeen = false;
    SaveCMYKEmbeddedFontsBtnExecute(doc, [&](DocumentState& d) {
        switchSeen = d.saveinputs.embedallfonts;
        fontsSeen = !Font(u"/Arial")->fontdata.empty();
    });
    EXPECT_TRUE(switchSeen);
    EXPECT_FALSE(doc.saveinputs.embedallfonts);
    if (!fontsSeen) GTEST_SKIP() << "no installed TrueType font stands for Arial";

    Open(doc, TrueTypeFile(false));
    SaveandEmbedAllFontsBtnExecute(doc, Path("embedded.pdf"));
    EXPECT_TRUE(doc.flags.SaveWasSuccessful);
    EXPECT_FALSE(doc.saveinputs.embedallfonts);
    const std::string saved = ReadFile(Path("embedded.pdf"));
    EXPECT_NE(saved.find("/FontFile2 "), std::string::npos);
    ExpectQpdfClean(Path("embedded.pdf"));
    if (ToolInstalled("pdffonts")) {
        EXPECT_EQ(PdffontsEmbedded(RunTool("pdffonts '" + Path("embedded.pdf") + "'").out, "Arial"), "yes");
    }
}

TEST_F(SaveCommands, PdfaSaveEmbedsFontsOrRefusesAType1FontWithoutProgram) {
    Open(doc, TrueTypeFile(true));
    doc.opening.PDFVersionBox = 4;
    // Helvetica is a Type1 font without a program: message 185, nothing written.
    EXPECT_FALSE(MarkAsPDFAcompilantBtnExecute(doc, Path("a.pdf")));
    EXPECT_FALSE(fs::exists(Path("a.pdf")));
    ASSERT_FALSE(hs.messages.shown().empty());
    EXPECT_EQ(hs.messages.shown().back(), doc.translation.LanguageMessage(185));
    EXPECT_FALSE(doc.saveinputs.createpdfa);

    Open(doc, TrueTypeFile(false));
    doc.opening.PDFVersionBox = 4;
    const bool written = MarkAsPDFAcompilantBtnExecute(doc, Path("a.pdf"));
    if (Font(u"/Arial")->fontdata.empty()) GTEST_SKIP() << "no installed TrueType font stands for Arial";
    ASSERT_TRUE(written);
    EXPECT_FALSE(doc.saveinputs.createpdfa);
    EXPECT_EQ(doc.opening.PDFVersionBox, 4);
    const std::string saved = ReadFile(Path("a.pdf"));
    EXPECT_EQ(saved.rfind("%PDF-1.4\r", 0), 0u);
    EXPECT_NE(saved.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos);
    EXPECT_NE(saved.find("/FontFile2 "), std::string::npos);
    ExpectQpdfClean(Path("a.pdf"));
}

TEST_F(SaveCommands, SaveAllPicturesNeedsAFolderAndCreatesIt) {
    Open(doc, OnePageFile());
    std::vector<std::string> handed;
    auto saveIn = [&](DocumentState&, const std::string& path) { handed.push_back(path); };
    EXPECT_FALSE(SaveAllPicturesBtnExecute(doc, "", saveIn));
    ASSERT_FALSE(hs.messages.shown().empty());
    EXPECT_EQ(hs.messages.shown().back(), doc.translation.LanguageMessage(158));
    EXPECT_TRUE(handed.empty());
    const std::string nested = (folder / "a" / "b").string();
    EXPECT_TRUE(SaveAllPicturesBtnExecute(doc, nested, saveIn));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(handed, std::vector<std::string>{nested + "/"});
}

}  // namespace
}  // namespace halvora::testing
