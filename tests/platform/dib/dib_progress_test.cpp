// Reading progress: a row-by-row reader reports rising shares of rows ending at 100 and then 0;
// a reader without rows reports only the final 0; reads outside a scope report nothing, and a
// scope inside another hands the outer one back.
#include "foundation/scratch_folder.h"
#include "platform/dib/dib_open.h"
#include "platform/dib/dib_progress.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace halvora {
namespace {

class RecordedProgress final : public Progress {
public:
    void step(int percent) override { steps.push_back(percent); }
    void status(std::u16string_view) override {}
    bool cancelled() const override { return false; }
    std::vector<int> steps;
};

std::string PictureFile(const testing::ScratchFolder& folder, DibFileType type, const char* name) {
    dib d;
    newdib(d, 30, 200, 24);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(SaveDibToMemory(d, static_cast<int32_t>(type), bytes));
    const std::string file = (folder.path() / name).string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

TEST(DibProgress, RowsReadAsRisingPercentages) {
    testing::ScratchFolder folder;
    const std::string jpeg = PictureFile(folder, DibFileType::Jpg, "p.jpg");
    RecordedProgress progress;
    dib d;
    OpenDibWithProgress(d, jpeg, kOpenByContent, progress);
    ASSERT_NE(d.poi, nullptr);
    ASSERT_GE(progress.steps.size(), 10u);
    EXPECT_EQ(progress.steps.back(), 0);
    EXPECT_EQ(progress.steps[progress.steps.size() - 2], 100);
    for (size_t i = 1; i + 1 < progress.steps.size(); ++i) EXPECT_GT(progress.steps[i], progress.steps[i - 1]);

    // A reader without rows: the end only. Outside a scope: nothing.
    RecordedProgress bmpProgress;
    OpenDibWithProgress(d, PictureFile(folder, DibFileType::Bmp, "p.bmp"), kOpenByContent, bmpProgress);
    EXPECT_EQ(bmpProgress.steps, std::vector<int>{0});
    const size_t before = progress.steps.size();
    OpenDib(d, jpeg, kOpenByContent);
    DibRowsRead(1, 2);
    EXPECT_EQ(progress.steps.size(), before);
}

TEST(DibProgress, InnerScopeHandsTheOuterBack) {
    RecordedProgress outer, inner;
    {
        const DibProgressScope a(outer);
        DibRowsRead(1, 4);
        {
            const DibProgressScope b(inner);
            DibRowsRead(1, 2);
        }
        DibRowsRead(1, 4);  // the same share again: not repeated
        DibRowsRead(2, 4);
    }
    EXPECT_EQ(outer.steps, (std::vector<int>{25, 50, 0}));
    EXPECT_EQ(inner.steps, (std::vector<int>{50, 0}));
}

}  // namespace
}  // namespace halvora
