// Moving everything on real pages, judged by poppler: on page 1 of the corpus files (a sample in
// CI, all with HALVORA_FULL_CORPUS) select all and a move by (36, -18) points leave a page that
// pdftoppm draws as the source shifted by 36 pixels right and 18 down at 72 dpi. Masked, inline
// and CMYK pictures move whole; nothing but the place changes.
#include "corpus_files.h"
#include "picture_compare.h"
#include "png_image.h"
#include "subprocess.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <iostream>
#include <mutex>
#include <optional>

namespace halvora::integration {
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
const std::map<std::string, std::string> kMoveKnownChanges = {};

// Page 1 without its annotations (they stay where they are) at 72 dpi.
std::optional<RgbImage> MovePageOne(const fs::path& pdf, const fs::path& prefix) {
    const ProcessResult r = RunProcess({"pdftoppm", "-r", "72", "-png", "-hide-annotations", "-f", "1", "-l", "1",
                                        "-singlefile", pdf.string(), prefix.string()},
                                       300s);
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
        const ProcessResult run = RunProcess({"/bin/sh", "-c", "exec \"$0\" \"$1\" \"$2\" < \"$3\"", HALVORA_EDIT_TOOL_PATH,
                                              file.string(), out.string(), steps.string()},
                                             600s);
        {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_TRUE(run.started && !run.signaled && !run.timedout) << name << ": crashed or timed out";
        }
        // A page whose content is not decoded, or with nothing to select, is not moved; the tool says why.
        if (!run.Exited(0)) return note(&MoveTally::notrun);
        const auto moved = MovePageOne(out, work / "moved");
        std::lock_guard<std::mutex> guard(lock);
        ++tally.moved;
        if (!moved || moved->width != source->width || moved->height != source->height) {
            tally.changed.push_back(name + ": the moved page cannot be drawn at its size");
            ADD_FAILURE() << tally.changed.back();
            return;
        }
        const double mismatch = ShiftedMismatch(*source, *moved);
        if (mismatch <= kMoveMismatch) return;
        tally.changed.push_back(name + ": " + std::to_string(mismatch * 100) + " % of the pixels unlike the shifted source");
        if (!kMoveKnownChanges.count(name)) ADD_FAILURE() << "the moved page changed beyond the shift: " << tally.changed.back();
    });
    std::cout << "move: " << tally.moved << " pages moved, " << tally.changed.size() << " changed beyond the shift; "
              << tally.notrun << " not moved, " << tally.unjudged << " not judged (turned, encrypted or not drawn) of "
              << files.size() << " files\n";
    for (const std::string& c : tally.changed) std::cout << "  " << c << "\n";
    EXPECT_GT(tally.moved, static_cast<int>(files.size() / 3));
}

}  // namespace
}  // namespace halvora::integration
