// The vectorise test tool as scripts and benchmarks call it: its exit status, its JSON line and
// the files it leaves.
#include "json_value.h"
#include "subprocess.h"

#include "platform/dib/dib_library.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace halvora::integration {
namespace vectorise_tool_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class VectoriseTool : public ::testing::Test {
protected:
    VectoriseTool() {
        folder_ = fs::temp_directory_path() / ("halvora-vectorise-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    ~VectoriseTool() override { fs::remove_all(folder_); }

    // A white PNG with a black frame when `frame` is set.
    fs::path Picture(const std::string& name, bool frame) {
        dib d;
        newdib(d, 200, 100, 24);
        for (int32_t y = 0; y < 100; ++y) {
            for (int32_t x = 0; x < 200; ++x) {
                const bool ink = frame && x >= 20 && x < 180 && y >= 20 && y < 80 && (x < 30 || x >= 170 || y < 30 || y >= 70);
                setpixel(d, x, y, ink ? 0 : 0xFFFFFF);
            }
        }
        const fs::path file = folder_ / name;
        EXPECT_TRUE(SaveDib(d, file.string(), static_cast<int32_t>(DibFileType::Png)));
        return file;
    }

    ProcessResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), HALVORA_VECTORISE_PATH);
        return RunProcess(args, 60s);
    }

    fs::path folder_;
};

TEST_F(VectoriseTool, WritesAndReports) {
    const fs::path picture = Picture("frame.png", true);
    const fs::path out = folder_ / "frame.dxf";
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, {"--midlines", "--deviation", "2"}, {"--arcs", "--arc-deviation", "0.05"}}) {
        std::vector<std::string> args{picture.string(), out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProcessResult r = Run(args);
        ASSERT_TRUE(r.Exited(0)) << r.exitcode;
        const std::optional<JsonValue> json = ParseJson(r.out);
        ASSERT_TRUE(json && json->IsObject()) << r.out;
        EXPECT_EQ(json->Get("width")->number, 200);
        EXPECT_EQ(json->Get("height")->number, 100);
        EXPECT_GE(json->Get("polylines")->number, 1);
        EXPECT_GE(json->Get("vertices")->number, 4);
        EXPECT_TRUE(json->Get("seconds")->IsNumber());
        EXPECT_TRUE(fs::exists(out));
    }
    // Outlines of the frame: its outer and inner rectangle.
    const ProcessResult r = Run({picture.string(), out.string()});
    const std::optional<JsonValue> json = ParseJson(r.out);
    ASSERT_TRUE(json);
    EXPECT_EQ(json->Get("polylines")->number, 2);
    EXPECT_EQ(json->Get("vertices")->number, 8);
}

TEST_F(VectoriseTool, FailuresByExitStatus) {
    const fs::path blank = Picture("blank.png", false);
    const fs::path out = folder_ / "blank.dxf";
    // Nothing to read back for arcs: no file.
    EXPECT_TRUE(Run({blank.string(), out.string(), "--arcs"}).Exited(1));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(Run({blank.string(), (folder_ / "no" / "such.dxf").string()}).Exited(1));
    std::ofstream(folder_ / "bad.png") << "not a picture";
    EXPECT_TRUE(Run({(folder_ / "bad.png").string(), out.string()}).Exited(2));
    EXPECT_TRUE(Run({blank.string()}).Exited(2));
    EXPECT_TRUE(Run({blank.string(), out.string(), "--threshold", "0"}).Exited(2));
    EXPECT_TRUE(Run({blank.string(), out.string(), "--deviation", "x"}).Exited(2));
    EXPECT_TRUE(Run({blank.string(), out.string(), "--bogus"}).Exited(2));
    EXPECT_FALSE(fs::exists(out));
}

// The tool starts as fast as a tracer of its own: it refers to nothing of the font, colour,
// crypto, JBIG2 or Word libraries, so the loader maps none of them.
TEST_F(VectoriseTool, StartsWithoutTheLibrariesOfPdfFiles) {
    const ProcessResult r = RunProcess({"nm", "-D", "--undefined-only", HALVORA_VECTORISE_PATH}, 60s);
    ASSERT_TRUE(r.Exited(0)) << r.err;
    ASSERT_NE(r.out.find("png_"), std::string::npos) << "the picture readers are linked";
    std::istringstream symbols(r.out);
    for (std::string line; std::getline(symbols, line);) {
        const std::string name = line.substr(line.find_last_of(' ') + 1);
        for (const char* prefix : {"Fc", "FT_", "nettle_", "cms", "jbig2_", "gsf_", "wmf_", "xml", "g_object"}) {
            EXPECT_FALSE(name.starts_with(prefix)) << name;
        }
    }
}

}  // namespace
}  // namespace vectorise_tool_test
}  // namespace halvora::integration
