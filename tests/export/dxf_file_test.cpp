// The DXF text written through the output file: the same bytes as the text made in memory, in
// place of the target only once the file is complete.
#include "export/dxf_file.h"
#include "export/dxf_output.h"
#include "dxf_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace halvora {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DxfFileTest : public testing::DxfDocumentTest {};

TEST_F(DxfFileTest, ALargeDrawingGoesOutInBlocksUnchanged) {
    const std::filesystem::path target = folder / "big.dxf";
    DxfOutput whole(72);
    DxfFile file;
    ASSERT_TRUE(file.Create(target));
    DxfOutput streamed(72, &file);
    for (int i = 0; i < 20000; ++i) {  // about 1.2 MB
        for (DxfOutput* out : {&whole, &streamed}) out->Vertex(static_cast<float>(i) * 0.1f, 7.25f, 0.5f);
    }
    EXPECT_LT(streamed.text().size(), whole.text().size() / 4);  // most of it is in the file already
    EXPECT_FALSE(std::filesystem::exists(target));                // but not yet in place
    streamed.Flush();
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadAll(target), whole.text());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no leftover
}

TEST_F(DxfFileTest, AnExportReplacesTheOldFileAndKeepsItsMode) {
    const std::filesystem::path target = folder / "out.dxf";
    {
        std::ofstream old(target);
        old << "old";
    }
    ::chmod(target.c_str(), 0600);
    const std::string text = Export("0 0 m 72 72 l S");
    EXPECT_TRUE(result.written);
    EXPECT_EQ(text.rfind(" 0\r\nSECTION\r\n", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DxfFileTest, AnAbandonedFileLeavesNothingBehind) {
    const std::filesystem::path target = folder / "gone.dxf";
    {
        DxfFile file;
        ASSERT_TRUE(file.Create(target));
        file.Write("0\r\n");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0);
}

}  // namespace
}  // namespace halvora
