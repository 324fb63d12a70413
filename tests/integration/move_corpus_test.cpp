// Moving everything on real pages, judged by poppler: on page 1 of the corpus files (a sample in
// CI, all with HALVORA_FULL_CORPUS) select all and a move by (36, -18) points leave a page that
// pdftoppm draws as the source shifted by 36 pixels right and 18 down at 72 dpi. Masked, inline
// and CMYK pictures move whole; nothing but the place changes.
#include "corpus_files.h"
#include "json_value.h"
#include "picture_compare.h"
#include "png_image.h"
#include "subprocess.h"
#include "test_paths.h"
#include "tool_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>

namespace halvora::integration {
namespace move_corpus_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr size_t kMoveSampleEvery = 10;
constexpr int kMoveX = 36, kMoveDown = 18;

// The share of pixels of the moved page allowed to have no like pixel of the shifted source within
// one pixel: a translation written as a 32-bit number lands a picture a millionth of a pixel off,
// and poppler may then sample a noisy one-bit picture one pixel over.
constexpr double kMoveMismatch = 0.005;

// Pages known to change beyond the shift, each with the reason; they are still measured and listed.
const std::map<std::string, std::string> kMoveKnownChanges = {
    {"qpdf/qpdf_qtest_qpdf_fuzz-16214.pdf",
     "no node of the page tree has a /MediaBox: the reader gives the page the A4 box, as it gives every page "
     "without one, and the save writes that box, while poppler draws the source at Letter size"},
};

// Sources the readers cannot judge, each with the reason; they are moved but not judged.
const std::map<std::string, std::string> kMoveReadersCannotJudge = {
    {"qpdf/qpdf_qtest_qpdf_shared-images-errors-2-out.pdf",
     "the page's content stream names /FlateDecode but holds plain bytes: poppler and mutool draw the source page "
     "blank (qpdf --check: \"errors while decoding content stream\"), while the page read as qpdf reads it shows "
     "its text and picture"},
    {"pdfjs/issue15893_reduced.pdf",
     "an update adds an /Encrypt dictionary while its cross-reference table still points at the first revision's "
     "unencrypted objects: poppler decrypts the plain content into stray bytes and draws the page blank, mutool "
     "cannot draw it, and the page as this program reads it shows its line of text"},
};

// Page 1 without its annotations (they stay where they are) at 72 dpi; with them when asked.
std::optional<RgbImage> MovePageOne(const fs::path& pdf, const fs::path& prefix, bool annotations = false) {
    std::vector<std::string> args = {"pdftoppm", "-r", "72", "-png", "-f", "1", "-l", "1", "-singlefile", pdf.string(),
                                     prefix.string()};
    if (!annotations) args.insert(args.begin() + 3, "-hide-annotations");
    const ProcessResult r = RunProcess(args, 300s);
    if (!r.Exited(0)) return std::nullopt;
    return ReadPngRgb(prefix.string() + ".png");
}

bool MovePageOneUpright(const fs::path& pdf) {
    const ProcessResult r = RunProcess({"pdfinfo", "-f", "1", "-l", "1", pdf.string()}, 60s);
    return r.Exited(0) && r.out.find("rot:   0") != std::string::npos;
}

// The part of a page picture from (x, y) on, w by h pixels.
RgbImage MoveCrop(const RgbImage& image, int x, int y, int w, int h) {
    RgbImage out;
    out.width = w;
    out.height = h;
    out.rgb.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int row = 0; row < h; ++row) {
        const auto from = image.rgb.begin() +
                          static_cast<std::ptrdiff_t>((static_cast<size_t>(y + row) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3);
        out.rgb.insert(out.rgb.end(), from, from + static_cast<std::ptrdiff_t>(w) * 3);
    }
    return out;
}

// The share of pixels that differ between the source and the moved page's pixels it went to,
// over the part of the page that stays on it (NeighbourMismatch: a pixel one over still counts
// as like).
double ShiftedMismatch(const RgbImage& source, const RgbImage& moved) {
    const int w = source.width - kMoveX, h = source.height - kMoveDown;
    if (w <= 0 || h <= 0) return 0;
    return NeighbourMismatch(MoveCrop(source, 0, 0, w, h), MoveCrop(moved, kMoveX, kMoveDown, w, h));
}

struct MoveTally {
    int moved = 0, notrun = 0, unjudged = 0;
    std::vector<std::string> changed;
};

TEST(MoveCorpus, SelectAllMovedPageIsTheShiftedSource) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus";
    for (const char* tool : {"pdftoppm", "pdfinfo"})
        if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path folder = ScratchFolder("move-corpus");
    ASSERT_FALSE(folder.empty());
    const std::vector<fs::path> files = CorpusFiles(corpus, kMoveSampleEvery);
    std::mutex lock;
    MoveTally tally;
    ForEachFile(files, [&](size_t i) {
        const fs::path& file = files[i];
        const std::string name = CorpusName(file);
        const auto note = [&](int MoveTally::*what) {
            std::lock_guard<std::mutex> guard(lock);
            ++(tally.*what);
        };
        // The edit tool and the readers are given no password here.
        if (FilesThatDoNotOpen().count(name) || CorpusPassword(name) || !MovePageOneUpright(file)) return note(&MoveTally::unjudged);
        const fs::path work = folder / std::to_string(i);
        fs::create_directories(work);
        const auto source = MovePageOne(file, work / "source");
        if (!source) return note(&MoveTally::unjudged);
        const fs::path out = work / "moved.pdf", steps = work / "steps.txt";
        std::ofstream(steps) << "select all\nmove " << kMoveX << " " << -kMoveDown << "\n";
        const ProcessResult run = RunTool({HALVORA_EDIT_TOOL_PATH, file.string(), out.string(), "--steps", steps.string()}, 600s);
        {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_TRUE(run.started && !run.signaled && !run.timedout) << name << ": crashed or timed out";
        }
        // A page whose content is not decoded, or with nothing to select, is not moved; the tool says why.
        if (!run.Exited(0)) return note(&MoveTally::notrun);
        if (kMoveReadersCannotJudge.contains(name)) return note(&MoveTally::unjudged);
        const auto moved = MovePageOne(out, work / "moved");
        std::lock_guard<std::mutex> guard(lock);
        ++tally.moved;
        if (!moved || moved->width != source->width || moved->height != source->height) {
            tally.changed.push_back(name + ": the moved page cannot be drawn at its size");
            if (!kMoveKnownChanges.count(name)) ADD_FAILURE() << tally.changed.back();
            return;
        }
        const double mismatch = ShiftedMismatch(*source, *moved);
        if (mismatch <= kMoveMismatch) {
            if (kMoveKnownChanges.count(name)) ADD_FAILURE() << name << " is listed as changing but moved exactly: remove its entry";
            return;
        }
        tally.changed.push_back(name + ": " + std::to_string(mismatch * 100) + " % of the pixels unlike the shifted source");
        if (!kMoveKnownChanges.count(name)) ADD_FAILURE() << "the moved page changed beyond the shift: " << tally.changed.back();
    });
    std::cout << "move: " << tally.moved << " pages moved, " << tally.changed.size() << " changed beyond the shift; "
              << tally.notrun << " not moved, " << tally.unjudged << " not judged (turned, encrypted, not drawn or listed) of "
              << files.size() << " files\n";
    for (const std::string& c : tally.changed) std::cout << "  " << c << "\n";
    EXPECT_GT(tally.moved, static_cast<int>(files.size() / 3));
}

// The annotated corpus files' drags take every kDragSampleEvery-th of them (all with
// HALVORA_FULL_CORPUS set).
constexpr size_t kDragSampleEvery = 8;

// The crop box of page 1 as pdfinfo reads it: x1 y1 x2 y2.
std::optional<std::array<double, 4>> DragCropBox(const fs::path& pdf) {
    const ProcessResult r = RunProcess({"pdfinfo", "-box", "-f", "1", "-l", "1", pdf.string()}, 60s);
    const size_t at = r.out.find("CropBox:");
    if (!r.Exited(0) || at == std::string::npos) return std::nullopt;
    std::istringstream in(r.out.substr(at + 8));
    std::array<double, 4> box{};
    if (!(in >> box[0] >> box[1] >> box[2] >> box[3])) return std::nullopt;
    return box;
}

// A drawing of page 1's annotations alone (its content emptied by mutool), at 72 dpi.
std::optional<RgbImage> DragAnnotationsAlone(const fs::path& pdf, const fs::path& work, const std::string& name) {
    const fs::path script = fs::path(HALVORA_TESTS_DIR) / "integration" / "annots_only.js";
    const fs::path bare = work / (name + "-annotations.pdf");
    const ProcessResult r = RunProcess({"mutool", "run", script.string(), pdf.string(), bare.string()}, 120s);
    if (!r.Exited(0) || r.out.rfind("emptied", 0) != 0) return std::nullopt;
    return MovePageOne(bare, work / (name + "-annotations"), true);
}

struct DragTally {
    int dragged = 0, nothingselected = 0, unjudged = 0;
    std::vector<std::string> pressonobject;
    std::vector<std::string> changed, annotationschanged;
};

// The page view's drag on corpus pages with annotations, as a user makes it: a rubber band over
// the whole page (clipping paths not selectable, as the options start), then the selection's
// frame dragged by (36, -18) points. The page's content moves like "select all" and "move", the
// clips that hold only moved objects with it; the annotations are no page objects and stay as
// they were, drawn alike by poppler.
TEST(MoveCorpus, BandDraggedPageMovesItsObjectsAndLeavesTheAnnotations) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus";
    for (const char* tool : {"pdftoppm", "pdfinfo", "mutool"})
        if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path folder = ScratchFolder("drag-corpus");
    ASSERT_FALSE(folder.empty());
    std::vector<fs::path> annotated;
    for (const fs::path& f : CorpusFiles(corpus, 1)) {
        if (ReadBytes(f).find("/Annots") != std::string::npos) annotated.push_back(f);
    }
    const std::vector<fs::path> files = SampleOf(annotated, kDragSampleEvery);
    std::mutex lock;
    DragTally tally;
    ForEachFile(files, [&](size_t i) {
        const fs::path& file = files[i];
        const std::string name = CorpusName(file);
        const auto unjudged = [&] {
            std::lock_guard<std::mutex> guard(lock);
            ++tally.unjudged;
        };
        if (FilesThatDoNotOpen().count(name) || CorpusPassword(name) || !MovePageOneUpright(file)) return unjudged();
        const fs::path work = folder / std::to_string(i);
        fs::create_directories(work);
        const auto box = DragCropBox(file);
        const auto source = MovePageOne(file, work / "source");
        const auto sourceannotations = DragAnnotationsAlone(file, work, "source");
        if (!box || !source || !sourceannotations) return unjudged();
        const double w = (*box)[2] - (*box)[0], h = (*box)[3] - (*box)[1];
        if (w < 8 || h < 8) return unjudged();
        const fs::path out = work / "dragged.pdf", steps = work / "steps.txt";
        std::ofstream(steps) << "press 2 2\nmove " << w / 2 << " " << h / 2 << "\nmove " << w - 2 << " " << h - 2
                             << "\nrelease " << w - 2 << " " << h - 2 << "\npress frame\nmove @ 6 -3\nrelease @ "
                             << kMoveX << " " << -kMoveDown << "\n";
        const ProcessResult run = RunProcess({"/bin/sh", "-c", "exec \"$0\" \"$1\" \"$2\" < \"$3\"", HALVORA_GESTURE_PATH,
                                              file.string(), out.string(), steps.string()},
                                             600s);
        {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_TRUE(run.started && !run.signaled && !run.timedout) << name << ": crashed or timed out";
        }
        if (!run.Exited(0)) {
            std::lock_guard<std::mutex> guard(lock);
            // A band over a page without drawn objects (only annotations, or an empty content)
            // selects nothing, and the drag says so; any other failure is one, and so is a band
            // that selected nothing where poppler draws something.
            if (run.err.find("nothing is selected") != std::string::npos) {
                ++tally.nothingselected;
                const bool blank = std::all_of(source->rgb.begin(), source->rgb.end(), [](uint8_t v) { return v == 255; });
                if (!blank) ADD_FAILURE() << name << ": the band selected nothing on a page with drawn content";
            } else {
                ADD_FAILURE() << name << ": the drag failed: " << run.err;
            }
            return;
        }
        // A press on an object drags that object instead of starting a band (a path that covers
        // the page, a clip among them): the run then holds two edits, and the page is no band's.
        const auto report = ParseJson(run.out.substr(0, run.out.find('\n')));
        const JsonValue* edits = report ? report->Get("undo_states") : nullptr;
        if (edits && edits->number > 1) {
            std::lock_guard<std::mutex> guard(lock);
            tally.pressonobject.push_back(name);
            return;
        }
        const auto moved = MovePageOne(out, work / "moved");
        const auto movedannotations = DragAnnotationsAlone(out, work, "moved");
        std::lock_guard<std::mutex> guard(lock);
        ++tally.dragged;
        if (!moved || moved->width != source->width || moved->height != source->height) {
            tally.changed.push_back(name + ": the dragged page cannot be drawn at its size");
            ADD_FAILURE() << tally.changed.back();
            return;
        }
        const double mismatch = ShiftedMismatch(*source, *moved);
        if (mismatch > kMoveMismatch) {
            tally.changed.push_back(name + ": " + std::to_string(mismatch * 100) + " % of the pixels unlike the shifted source");
            ADD_FAILURE() << "the dragged page changed beyond the shift: " << tally.changed.back();
        }
        const double annotations = movedannotations ? NeighbourMismatch(*sourceannotations, *movedannotations) : 1.0;
        if (annotations > kMoveMismatch) {
            tally.annotationschanged.push_back(name + ": " + std::to_string(annotations * 100) +
                                               " % of the annotations' pixels changed");
            ADD_FAILURE() << "the drag changed the annotations: " << tally.annotationschanged.back();
        }
    });
    std::cout << "drag: " << tally.dragged << " pages dragged, " << tally.changed.size() << " changed beyond the shift, "
              << tally.annotationschanged.size() << " with their annotations changed; " << tally.nothingselected
              << " where the band selected nothing, " << tally.pressonobject.size()
              << " where the press dragged an object instead of starting a band, " << tally.unjudged
              << " not judged, of " << files.size() << " annotated files\n";
    for (const std::string& p : tally.pressonobject) std::cout << "  press on an object: " << p << "\n";
    for (const std::string& c : tally.changed) std::cout << "  " << c << "\n";
    for (const std::string& c : tally.annotationschanged) std::cout << "  " << c << "\n";
    EXPECT_GT(tally.dragged, static_cast<int>(files.size() / 3));
}

}  // namespace
}  // namespace move_corpus_test
}  // namespace halvora::integration
