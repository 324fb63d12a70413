// The open dialog's filter and the causes of a picture file that gives no picture.
#include "platform/dib/dib_open.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace halvora {
namespace {

namespace fs = std::filesystem;

// Checks the filter text of the open dialog, then opens one good file and four bad ones to see
// that each cause of failure gets its own message. The files are written to a scratch folder
// first, and a picture must come back exactly when no error is expected.
TEST(DibOpen, FilterListsEveryReadableFormat) {
    // Descriptions and patterns alternate between bars, so n pairs hold 2n - 1 bars, an odd
    // number: two pairs have three.
    const std::string filter = GetDIBOpenFilter();
    EXPECT_EQ(filter.rfind("All pictures|*.bmp;*.dib;", 0), 0u) << filter;
    for (const char* ext : {"bmp", "dib", "gif", "iff", "jif", "jpg", "lbm", "pcx", "rle", "tga", "tif", "png", "jp2"})
        EXPECT_NE(filter.find(std::string("(*.") + ext), std::string::npos) << ext;
    // Pairs of description and pattern.
    EXPECT_EQ(std::count(filter.begin(), filter.end(), '|') % 2, 1);
}

TEST(DibOpen, ErrorTextSaysWhy) {
    const char* env = std::getenv("HALVORA_TEST_TMP");
    const fs::path dir = fs::path(env ? env : fs::temp_directory_path().string()) / "dib_open";
    fs::create_directories(dir);
    dib good;
    newdib(good, 2, 2, 8);
    ASSERT_TRUE(SaveDib(good, (dir / "good.bmp").string(), static_cast<int32_t>(DibFileType::Bmp)));
    // The stream is a temporary that closes at the end of its statement, so the bytes are on file
    // before the path is returned.
    const auto write = [&dir](const std::string& name, const std::string& bytes) {
        std::ofstream((dir / name).string(), std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const struct {
        std::string file;
        std::string starts;
    } cases[] = {
        {(dir / "good.bmp").string(), ""},
        {(dir / "missing.bmp").string(), "The file cannot be read"},
        {write("empty.png", ""), "The file is empty"},
        {write("text.txt", "hello, world"), "The file is no picture"},
        {write("cut.png", "\x89PNG\r\n\x1a\n"), "The picture is damaged"},
    };
    // An empty start matches any text, so for the good file only the picture check decides. The
    // cut PNG has just its signature: enough to be recognised, hence damaged and not "no picture".
    for (const auto& c : cases) {
        dib d;
        const std::string error = OpenDibWithError(d, c.file, kOpenByContent);
        EXPECT_EQ(error.rfind(c.starts, 0), 0u) << c.file << ": " << error;
        EXPECT_EQ(d.poi != nullptr, c.starts.empty()) << c.file;
    }
}

}  // namespace
}  // namespace halvora
