// Every reader of an installed font by its file name (measuring text, DXF glyphs, stamp captions,
// the Word converter's metrics, the canvas of generated pages, glyphs copied into subsets) reads
// the file through the guarded mapping: another program cutting the file short under the face
// leaves zeros to read, and the process goes on.
#include "annotations/stamp_stream.h"
#include "edit/text/subset_program.h"
#include "export/dxf_glyphs.h"
#include "export/dxf_output.h"
#include "export/text_measure.h"
#include "foundation/scratch_folder.h"
#include "model/document_state.h"
#include "model/installed_face_testing.h"
#include "model/text_showing_measure.h"
#include "pdf/writer/pdf_canvas_fonts.h"
#include "platform/font_by_name.h"
#include "platform/font_match.h"
#include "platform/headless_services.h"
#include "platform/mapped_file_testing.h"
#include "tools/word/font_metrics.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

namespace halvora {
namespace {

namespace fs = std::filesystem;

// Cuts the file to a few bytes in another process, as another program does.
bool CutInAnotherProcess(const fs::path& file) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(truncate(file.c_str(), 12) == 0 ? 0 : 1);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What each reader makes of "Hello" with the face it opened: a width, or the size of an outline.
struct Reader {
    const char* what;
    std::function<int64_t()> read;
};

std::vector<Reader> Readers() {
    return {
        {"text showing measure",
         [] { return static_cast<int64_t>(ScreenFontMeasure().CharWidth(u"Arial", false, false, 1000, u'H')); }},
        {"export text measure",
         [] {
             FaceMeasure measure("Arial", false, false);
             measure.SetHeight(40);
             return static_cast<int64_t>(measure.TextWidth(u"Hello"));
         }},
        {"Word converter metrics",
         [] { return static_cast<int64_t>(word::MakeFreeTypeFontMetrics()->TextWidth({u"Arial"}, 40, u"Hello")); }},
        {"page canvas metrics",
         [] { return static_cast<int64_t>(CanvasFontMetrics().Width(u"Arial", false, false, 40, "Hello")); }},
        {"DXF glyphs",
         [] {
             DxfOutput out(72);
             TGlyphPlacement placement;
             placement.height = 12;
             placement.scale = 72;
             CreateGlyph(out, u"Hello", "Arial", placement, {});
             return static_cast<int64_t>(std::count(out.text().begin(), out.text().end(), '\n'));
         }},
        {"stamp caption outline",
         [] {
             int32_t width = 0;
             return static_cast<int64_t>(TextToOutlinePath(u"Hello", "Arial", width).size());
         }},
        {"installed glyph for a subset",
         [] {
             HeadlessServices hs;
             DocumentState doc(hs.services());
             const std::optional<GlyphOutline> outline = InstalledOutline(doc, "LiberationSans", u'H', 1000);
             return outline ? static_cast<int64_t>(outline->steps.size()) : int64_t{0};
         }},
    };
}

// Each reader opens a copy of the installed file that stands for Arial. Left whole, the copy gives
// the reader its result; cut short by another program as soon as the face is open (no read lease
// keeps the opened bytes), its glyphs read as zeros and the reader ends with nothing drawn or
// measured, where FreeType reading the file by name stopped the process with a bus error.
TEST(InstalledFaceCut, AFileCutShortUnderAnyReadersFaceEndsNothing) {
    const MatchedFont arial = MatchFontFile("Arial", false, false);
    if (arial.file.empty() || FindFontByPostScriptName("LiberationSans").file.empty()) {
        GTEST_SKIP() << "no installed font stands for Arial";
    }
    const WithoutLease withoutLease;
    for (const Reader& reader : Readers()) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(reader.what) + (cut ? ", cut" : ", whole"));
            testing::ScratchFolder folder;
            const fs::path copy = folder.path() / "stand-in.ttf";
            fs::copy_file(arial.file, copy);
            int opened = 0;
            bool cutdone = !cut;
            const InstalledFacesForTesting redirect(copy.string(), [&] {
                ++opened;
                if (cut && opened == 1) cutdone = CutInAnotherProcess(copy);
            });
            const int64_t result = reader.read();
            EXPECT_GE(opened, 1);
            EXPECT_TRUE(cutdone);
            if (cut) {
                EXPECT_EQ(result, 0);
            } else {
                EXPECT_GT(result, 0);
            }
        }
    }
}

}  // namespace
}  // namespace halvora
