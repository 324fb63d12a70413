// The page view as the user sees it: what it shows against the render tool's picture of the page.
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "model/document_state.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;

class PageViewTest : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path file = folder.path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // The page area of the view as shown: the paint box's pixels where page n was drawn.
    static QImage ShownPage(TMainForm& form, int n) {
        const QRect r = form.view().lastPageRect(n);
        if (r.isEmpty()) return {};
        return form.view().paintBox()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    }

    ScratchFolder folder;
};

TEST_F(PageViewTest, OpeningShowsPageOneAsTheRenderToolPaintsIt) {
    const auto file = Write("plan.pdf", DrawnPdf({{300, 200}, {200, 300}}));
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    EXPECT_EQ(form->doc().view.pageed, 1);
    EXPECT_EQ(form->pageEdit()->text(), "1 of 2");
    const QImage expected = RenderToolPicture(file, 1, 96);
    ASSERT_FALSE(expected.isNull());
    const QImage shown = ShownPage(*form, 1);
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_EQ(DifferentPixels(shown, expected), 0);
}

}  // namespace
}  // namespace halvora
