// A font the file does not embed is drawn with an installed face that FreeType reads from its file
// in place; a save that embeds every font still embeds that file's bytes, and only while the file
// is the one the face was opened from. The faces of one file share one guarded mapping of it, so a
// file cut short under them ends nothing.
#include "render_fixture.h"

#include "foundation/utf.h"
#include "pdf/content/font_face.h"
#include "pdf/writer/save_commands.h"
#include "platform/font_match.h"
#include "platform/installed_font_bytes.h"
#include "platform/installed_font_file.h"
#include "platform/mapped_file_testing.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <vector>

namespace halvora::testing {
namespace {

namespace fs = std::filesystem;

// A page showing text in Arial, a TrueType font the file names but does not embed.
RenderDoc UnembeddedArialPage() {
    return RenderDoc("BT /F1 24 Tf 10 40 Td (Halvora) Tj ET", "<< /Font << /F1 5 0 R >> >>",
                     {{5, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 126 "
                          "/Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>"},
                      {6, "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [ -665 -325 2000 1006 ] "
                          "/ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 >>"}});
}

TPDFFont& ArialFontRecord(DocumentState& doc) {
    for (TPDFFont& f : doc.fontrecords.fonts) {
        if (f.basefont == u"/Arial") return f;
    }
    throw std::runtime_error("no Arial record");
}

// Output of a command line made of fixed words and paths in the test's own folder.
std::string RunCommand(const std::string& commandline, int* exitcode = nullptr) {
    std::string out;
    FILE* pipe = popen(commandline.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 65536> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (exitcode) *exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

bool ToolOnPath(const std::string& tool) {
    int code = -1;
    RunCommand("command -v " + tool + " >/dev/null 2>&1", &code);
    return code == 0;
}

// The decoded program streams the saved file's descriptors name with /FontFile2, read by qpdf.
std::vector<std::string> EmbeddedTrueTypePrograms(const fs::path& pdf) {
    const std::string saved = ReadWholeFile(pdf);
    std::vector<std::string> programs;
    const std::regex ref("/FontFile2 (\\d+) 0 R");
    for (auto it = std::sregex_iterator(saved.begin(), saved.end(), ref); it != std::sregex_iterator(); ++it) {
        int code = -1;
        programs.push_back(RunCommand("qpdf --show-object=" + (*it)[1].str() + " --filtered-stream-data '" + pdf.string() + "'",
                               &code));
        EXPECT_EQ(code, 0) << "qpdf could not decode object " << (*it)[1].str();
    }
    return programs;
}

std::string BytesAsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(InstalledFontEmbedding, EmbedAllSaveEmbedsTheFileTheViewDrewWith) {
    if (!ToolOnPath("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    RenderDoc page = UnembeddedArialPage();
    ASSERT_TRUE(page.opened);
    page.Paint();
    TPDFFont& arial = ArialFontRecord(*page.doc);
    if (!arial.faceloaded) GTEST_SKIP() << "no installed font stands for Arial";
    // The face reads the installed file in place: the heap holds no copy of it.
    ASSERT_FALSE(arial.systemfontfile.path.empty());
    EXPECT_TRUE(arial.fontdata.empty());
    const std::vector<uint8_t> installed = ReadFontFileBytes(arial.systemfontfile.path);
    if (installed.size() < 4 || installed[0] != 0 || installed[1] != 1) GTEST_SKIP() << "Arial's stand-in is no TrueType file";

    ScratchFolder out;
    const fs::path saved = out.path() / "embedded.pdf";
    SaveandEmbedAllFontsBtnExecute(*page.doc, saved.string());
    ASSERT_TRUE(page.doc->flags.SaveWasSuccessful);
    const std::vector<std::string> programs = EmbeddedTrueTypePrograms(saved);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_TRUE(programs[0] == BytesAsText(installed)) << "the embedded program is not the installed file";
    if (ToolOnPath("pdffonts")) {
        const std::string listing = RunCommand("pdffonts '" + saved.string() + "' 2>&1");
        EXPECT_NE(listing.find("Arial"), std::string::npos) << listing;
        EXPECT_NE(listing.find(" yes "), std::string::npos) << listing;
    }
}

// The view's face came from a copy of the installed file, which is then left alone, removed or
// changed before the save: only the unchanged file is embedded; otherwise the embed-all save
// writes the font without a program and the PDF/A save refuses, naming the font, as for any font
// without a program.
TEST(InstalledFontEmbedding, AFileThatVanishedOrChangedIsNotEmbedded) {
    if (!ToolOnPath("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    struct Case {
        const char* what;
        void (*change)(const fs::path&);
        bool embedded;
    };
    const Case cases[] = {
        {"left alone", [](const fs::path&) {}, true},
        {"removed", [](const fs::path& f) { fs::remove(f); }, false},
        {"shortened", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, false},
        {"rewritten at its length",
         [](const fs::path& f) {
             const auto when = fs::last_write_time(f);
             std::fstream(f, std::ios::binary | std::ios::in | std::ios::out).put('\x7f');
             fs::last_write_time(f, when + std::chrono::seconds(1));
         },
         false},
        {"replaced by another file of the same bytes",
         [](const fs::path& f) {
             fs::copy_file(f, f.string() + ".new");
             fs::rename(f.string() + ".new", f);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderDoc page = UnembeddedArialPage();
        ASSERT_TRUE(page.opened);
        page.Paint();
        TPDFFont& arial = ArialFontRecord(*page.doc);
        if (!arial.faceloaded || arial.systemfontfile.path.empty()) GTEST_SKIP() << "no installed font stands for Arial";
        const std::vector<uint8_t> installed = ReadFontFileBytes(arial.systemfontfile.path);
        if (installed.size() < 4 || installed[0] != 0 || installed[1] != 1) GTEST_SKIP() << "Arial's stand-in is no TrueType file";

        ScratchFolder folder;
        const fs::path copy = folder.path() / "stand-in.ttf";
        fs::copy_file(arial.systemfontfile.path, copy);
        std::optional<InstalledFontFile> file = StampFontFile(copy.string(), 0);
        ASSERT_TRUE(file);
        ASSERT_TRUE(LoadFontFaceFromFile(*page.doc, arial, std::move(*file)));
        c.change(copy);

        const fs::path saved = folder.path() / "embedded.pdf";
        SaveandEmbedAllFontsBtnExecute(*page.doc, saved.string());
        ASSERT_TRUE(page.doc->flags.SaveWasSuccessful);
        const std::vector<std::string> programs = EmbeddedTrueTypePrograms(saved);
        if (c.embedded) {
            ASSERT_EQ(programs.size(), 1u);
            EXPECT_TRUE(programs[0] == BytesAsText(installed));
        } else {
            EXPECT_TRUE(programs.empty());
            int code = -1;
            const std::string check = RunCommand("qpdf --check '" + saved.string() + "' 2>&1", &code);
            EXPECT_EQ(code, 0) << check;
        }

        const fs::path pdfa = folder.path() / "pdfa.pdf";
        const size_t shown = page.Messages().size();
        const bool written = MarkAsPDFAcompilantBtnExecute(*page.doc, pdfa.string());
        EXPECT_EQ(written, c.embedded);
        EXPECT_EQ(fs::exists(pdfa), c.embedded);
        if (!c.embedded) {
            ASSERT_GE(page.Messages().size(), shown + 2);
            EXPECT_NE(page.Messages()[shown].find(u"font without embedded program: Arial"), std::u16string::npos)
                << ToUtf8(page.Messages()[shown]);
            EXPECT_EQ(page.Messages().back(), page.doc->translation.LanguageMessage(185));
        }
    }
}

// Cuts the file to length in another process, as another program does: a lease of ours is broken
// there, not by our own call.
bool CutInAnotherProcess(const fs::path& file, off_t length) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(truncate(file.c_str(), length) == 0 ? 0 : 1);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (PixelAt(image, x, y) != 0xFFFFFF) return false;
        }
    }
    return true;
}

// The glyphs of the face that have an outline, all of them loaded.
int OutlinedGlyphs(FT_Face face) {
    int outlined = 0;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE) == 0 && face->glyph->outline.n_points > 0) {
            ++outlined;
        }
    }
    return outlined;
}

// The view's face reads a copy of the installed file, which another program then cuts to a few
// bytes while the page is drawn again. Under a read lease the mapping keeps the bytes it opened
// and the page looks as before; without one (an installed file belongs to another user) the lost
// bytes read as zeros and the glyphs come out empty. The process goes on either way.
TEST(InstalledFontEmbedding, AFileCutShortUnderItsFaceEndsNothing) {
    struct Case {
        const char* what;
        bool lease;
    };
    for (const Case& c : {Case{"under a lease", true}, Case{"without a lease", false}}) {
        SCOPED_TRACE(c.what);
        RenderDoc page = UnembeddedArialPage();
        ASSERT_TRUE(page.opened);
        const QImage before = page.Paint(150);
        TPDFFont& arial = ArialFontRecord(*page.doc);
        if (!arial.faceloaded || arial.systemfontfile.path.empty()) GTEST_SKIP() << "no installed font stands for Arial";
        ASSERT_FALSE(AllWhite(before));

        ScratchFolder folder;
        const fs::path copy = folder.path() / "stand-in.ttf";
        fs::copy_file(arial.systemfontfile.path, copy);
        {
            std::optional<WithoutLease> withoutLease;
            if (!c.lease) withoutLease.emplace();
            std::optional<InstalledFontFile> file = StampFontFile(copy.string(), 0);
            ASSERT_TRUE(file);
            ASSERT_TRUE(LoadFontFaceFromFile(*page.doc, arial, std::move(*file)));
        }
        ASSERT_TRUE(CutInAnotherProcess(copy, 12));
        arial.glyphcache.reset();
        const QImage after = page.Paint(150);
        const int outlined = OutlinedGlyphs(arial.ftface.get());
        if (c.lease) {
            EXPECT_TRUE(after == before);
            EXPECT_GT(outlined, 0);
        } else {
            EXPECT_TRUE(AllWhite(after));
            EXPECT_EQ(outlined, 0);
        }
    }
}

// However many records are drawn with one installed file, they share one mapping of it (the guard
// keeps a few hundred), and it goes with the last of their faces.
TEST(InstalledFontEmbedding, TheFacesOfOneFileShareOneMapping) {
    RenderDoc page = UnembeddedArialPage();
    ASSERT_TRUE(page.opened);
    page.Paint();
    const TPDFFont& arial = ArialFontRecord(*page.doc);
    if (!arial.faceloaded || arial.systemfontfile.path.empty()) GTEST_SKIP() << "no installed font stands for Arial";
    ScratchFolder folder;
    const fs::path copy = folder.path() / "stand-in.ttf";
    fs::copy_file(arial.systemfontfile.path, copy);

    const size_t mapped = MappedInstalledFontFiles();
    {
        std::vector<TPDFFont> records(400);
        for (TPDFFont& record : records) {
            std::optional<InstalledFontFile> file = StampFontFile(copy.string(), 0);
            ASSERT_TRUE(file);
            ASSERT_TRUE(LoadFontFaceFromFile(*page.doc, record, std::move(*file)));
        }
        EXPECT_EQ(MappedInstalledFontFiles(), mapped + 1);
        records.resize(1);
        EXPECT_EQ(MappedInstalledFontFiles(), mapped + 1);
        EXPECT_GT(OutlinedGlyphs(records.front().ftface.get()), 0);
    }
    EXPECT_EQ(MappedInstalledFontFiles(), mapped);
}

}  // namespace
}  // namespace halvora::testing
