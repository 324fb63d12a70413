// The vectoriser's geometry against what was drawn: pages rendered by pdftoppm at 200 dpi in grey,
// vectorised by the vectorise tool, and checked by vector_oracle.py (ezdxf's audit, the outlines
// filled back against the picture, mid lines against the stroked paths, arcs against the circles).
// The drawings of tests/fixtures/vector/make_drawings.py always; samples/drawing.pdf and a corpus
// drawing when present. bench/vectorise.sh runs the same checks on the corpus drawings that
// bench/dxf.sh ranks.
#include "subprocess.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace halvora::integration {
namespace vectorise_oracle_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPython = "/usr/bin/python3";

fs::path Oracle() { return fs::path(HALVORA_TESTS_DIR) / "integration" / "vector_oracle.py"; }

class VectoriseOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kPython) || !RunProcess({kPython, "-c", "import ezdxf, PIL"}, 60s).Exited(0))
            GTEST_SKIP() << "no /usr/bin/python3 with ezdxf and PIL";
        if (!RunProcess({"pdftoppm", "-v"}, 20s).started) GTEST_SKIP() << "no pdftoppm";
        folder_ = fs::temp_directory_path() / ("halvora-vector-oracle-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        if (!folder_.empty()) fs::remove_all(folder_);
    }

    // Page 1 of the file as a grey PNG at 200 dpi.
    fs::path Render(const fs::path& pdf, const std::string& name) {
        const fs::path base = folder_ / name;
        const ProcessResult r =
            RunProcess({"pdftoppm", "-r", "200", "-gray", "-png", "-f", "1", "-l", "1", "-singlefile", pdf.string(), base.string()}, 300s);
        EXPECT_TRUE(r.Exited(0)) << pdf;
        return base.string() + ".png";
    }

    // Vectorises the picture with the tool's options into a DXF named by the picture, the mode
    // and the deviation (returned for the arc checks), and lists the oracle's mode on it for
    // RunChecks.
    fs::path Check(const fs::path& picture, const std::string& mode, const std::string& deviation,
                   std::vector<std::string> toolOptions, std::vector<std::string> oracleOptions) {
        const fs::path dxf = folder_ / (picture.stem().string() + "-" + mode + "-" + deviation + ".dxf");
        std::vector<std::string> tool{HALVORA_VECTORISE_PATH, picture.string(), dxf.string(), "--deviation", deviation};
        tool.insert(tool.end(), toolOptions.begin(), toolOptions.end());
        const ProcessResult made = RunProcess(tool, 600s);
        EXPECT_TRUE(made.Exited(0)) << picture << " " << mode;
        if (!made.Exited(0)) return dxf;
        std::vector<std::string> check{mode == "midline-arcs" ? "arcs" : mode, picture.string(), dxf.string(),
                                       "--deviation", deviation};
        check.insert(check.end(), oracleOptions.begin(), oracleOptions.end());
        checks_.push_back(std::move(check));
        return dxf;
    }

    // Arcs measured both ways against the same recognition written without arcs (plain, which a
    // check above wrote at deviation 1 with the mode's options): the arcs lie within the arc
    // deviation of the pieces they replace and those pieces within it of the arcs. arcs is the
    // file with arcs when a check above already wrote it with these options; else it is made here.
    void CheckArcFit(const fs::path& picture, const fs::path& plain, const std::vector<std::string>& mode,
                     const std::string& arcDeviation, fs::path arcs = {}) {
        if (arcs.empty()) {
            arcs = folder_ / (picture.stem().string() + (mode.empty() ? "-o" : "-m") + "-arcfit.dxf");
            std::vector<std::string> tool{HALVORA_VECTORISE_PATH, picture.string(), arcs.string(), "--deviation", "1"};
            tool.insert(tool.end(), mode.begin(), mode.end());
            tool.insert(tool.end(), {"--arcs", "--arc-deviation", arcDeviation});
            ASSERT_TRUE(RunProcess(tool, 600s).Exited(0)) << picture;
        }
        checks_.push_back({"arcfit", picture.string(), arcs.string(), "--plain", plain.string(), "--arc-deviation",
                           arcDeviation});
    }

    // Runs the listed checks in one oracle process, which reads each picture and DXF once.
    void RunChecks() {
        ASSERT_FALSE(checks_.empty());
        std::vector<std::string> oracle{kPython, Oracle().string(), "each"};
        for (size_t i = 0; i < checks_.size(); ++i) {
            if (i > 0) oracle.push_back(";");
            oracle.insert(oracle.end(), checks_[i].begin(), checks_[i].end());
        }
        const ProcessResult checked = RunProcess(oracle, 1800s);
        EXPECT_TRUE(checked.Exited(0)) << checked.out << checked.err;
        EXPECT_NE(checked.out.find(std::to_string(checks_.size()) + " of " + std::to_string(checks_.size()) +
                                   " checks passed"),
                  std::string::npos)
            << checked.out;
        checks_.clear();
    }

    std::vector<std::vector<std::string>> checks_;
    fs::path folder_;
};

TEST_F(VectoriseOracle, ScriptDrawings) {
    const fs::path fixtures = fs::path(HALVORA_FIXTURES_DIR) / "vector";
    const fs::path picture = Render(fixtures / "drawings.pdf", "drawings");
    const std::string shapes = (fixtures / "drawings.json").string();
    // Below one pixel the straight pieces keep every step of the outline: the fill-back is exact.
    Check(picture, "outlines", "0.5", {}, {});
    // At one pixel slanted and bent edges keep the pixels along them (pieces from corner to
    // corner of the steps lost some 5 % of these drawings' pixels, potrace about 1 %).
    const fs::path outlines = Check(picture, "outlines", "1", {}, {"--max-share", "0.01"});
    const fs::path midlines = Check(picture, "midlines", "1", {"--midlines"}, {"--shapes", shapes});
    // The arc deviation is in pixels of the picture, like the line deviation.
    const fs::path arcs = Check(picture, "arcs", "1", {"--arcs", "--arc-deviation", "1"}, {"--shapes", shapes});
    Check(picture, "midline-arcs", "1", {"--midlines", "--arcs", "--arc-deviation", "1"}, {"--shapes", shapes});
    // The arcs above were made with the options the fit is measured at.
    CheckArcFit(picture, outlines, {}, "1", arcs);
    CheckArcFit(picture, midlines, {"--midlines"}, "2");
    RunChecks();
}

TEST_F(VectoriseOracle, Drawings) {
    std::vector<fs::path> files{fs::path(HALVORA_TESTS_DIR).parent_path() / "samples" / "drawing.pdf"};
    const fs::path corpus = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "tracemonkey.pdf";
    if (fs::exists(corpus)) files.push_back(corpus);
    for (const fs::path& pdf : files) {
        const fs::path picture = Render(pdf, pdf.stem().string());
        const fs::path trace = folder_ / (pdf.stem().string() + ".xml");
        const ProcessResult traced = RunProcess({"sh", "-c", "mutool trace \"$0\" 1 > \"$1\" 2>/dev/null", pdf.string(), trace.string()}, 300s);
        Check(picture, "outlines", "0.5", {}, {});
        const fs::path outlines = Check(picture, "outlines", "1", {}, {"--max-share", "0.01"});
        if (traced.Exited(0)) Check(picture, "midlines", "1", {"--midlines"}, {"--trace", trace.string()});
        CheckArcFit(picture, outlines, {}, "1");
    }
    RunChecks();
}

}  // namespace
}  // namespace vectorise_oracle_test
}  // namespace halvora::integration
