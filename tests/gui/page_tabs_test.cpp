// The "Pages" and "Bookmarks" tabs in the window: the move buttons' auto-repeat, the delayed
// preview, drag and drop of rows, thumbnails as the render tool paints them, the bookmark
// preview's X, and the layer comparison's view options.
#include "dialog_answers.h"
#include "document/layer_comparison.h"
#include "gui/bookmarks_tab.h"
#include "gui/content_edit_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_commands.h"
#include "gui/page_preview_box.h"
#include "gui/pages_tab.h"
#include "model/document_state.h"
#include "render/page_painter.h"
#include "document/page_list.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace halvora {
namespace {

using namespace halvora::testing;

class PageTabsTest : public ::testing::Test {
protected:
    // A window with n drawn pages open and the "Pages" tab shown.
    TMainForm& Open(int n) {
        std::vector<TestPage> pages;
        for (int i = 0; i < n; ++i) pages.push_back({static_cast<float>(300 + 10 * i), 200});
        form = OpenedForm(folder, pages, &file);
        form->pageControl()->setCurrentIndex(kPagesTab);
        QApplication::processEvents();
        return *form;
    }
    // The source page (by width) of each place.
    std::vector<int> Order() const {
        std::vector<int> out;
        for (const TPageRec& p : form->doc().pages) out.push_back(static_cast<int>(p.mediabox.x2 - 300) / 10 + 1);
        return out;
    }
    void SelectRows(std::initializer_list<int> rows) {
        QTreeWidget* list = form->pagesTab().ListView1;
        list->clearSelection();
        for (const int r : rows) list->topLevelItem(r)->setSelected(true);
    }

    ScratchFolder folder;
    std::filesystem::path file;
    std::unique_ptr<TMainForm> form;
};

TEST_F(PageTabsTest, HoldingMoveDownRepeatsAndAShortClickStepsOnce) {
    Open(12);
    TPagesTab& tab = form->pagesTab();
    SelectRows({0});
    QTest::mouseClick(tab.MoveDownBtn, Qt::LeftButton);
    EXPECT_EQ(Order()[1], 1);

    SelectRows({0});
    const auto movedTo = [&] {
        const std::vector<int> order = Order();
        return std::find(order.begin(), order.end(), 2) - order.begin();
    };
    QTest::mousePress(tab.MoveDownBtn, Qt::LeftButton);
    // Held, the button repeats (from about 600 ms on, every 100 ms); a busy machine only delays it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return movedTo() >= 3; }, 10000));
    QTest::mouseRelease(tab.MoveDownBtn, Qt::LeftButton);
    // The release adds the click's own step.
    EXPECT_GE(movedTo(), 4);
    EXPECT_FALSE(tab.PageMoveTimer.isActive());
    EXPECT_FALSE(tab.PageMoveTimer2.isActive());
    EXPECT_TRUE(form->doc().flags.modifieddocument);
}

TEST_F(PageTabsTest, ThePreviewPaintsOnce100MsAfterTheLastSelectionChange) {
    Open(4);
    TPagesTab& tab = form->pagesTab();
    QTest::qWait(150);
    tab.previewpaints = 0;
    QElapsedTimer sinceSelection;
    for (const int r : {1, 2, 3}) SelectRows({r});
    sinceSelection.start();
    QTest::qWait(50);
    if (sinceSelection.elapsed() < 100) {
        EXPECT_EQ(tab.previewpaints, 0);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab.previewpaints > 0; }, 10000));
    QTest::qWait(150);
    EXPECT_EQ(tab.previewpaints, 1);
    // The preview shows page 4 (row 3) at the tab's zoom, framed from (5, 5).
    const QImage expected = RenderToolPicture(file, 4, tab.logicalDpiX() * tab.ZoomEd2->value() / 100.0);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(tab.PaintBox2->size(), expected.size() + QSize(10, 10));
    const QImage shown = tab.PaintBox2->grab(QRect(QPoint(5, 5), expected.size())).toImage();
    EXPECT_EQ(DifferentPixels(shown, expected), 0);
}

TEST_F(PageTabsTest, RowsDroppedOnTheListLandBeforeTheTargetRow) {
    Open(7);
    PageListView* list = form->pagesTab().ListView1;
    const auto drop = [&](int target, QMimeData* data) {
        list->scrollToItem(list->topLevelItem(target));
        const QPoint at = list->visualItemRect(list->topLevelItem(target)).center();
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QDropEvent event(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    };
    SelectRows({2});
    std::unique_ptr<QMimeData> rows(list->mimeData(list->selectedItems()));
    drop(5, rows.get());
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 4, 5, 3, 6, 7}));
    EXPECT_TRUE(list->topLevelItem(4)->isSelected());
    EXPECT_EQ(list->topLevelItem(4)->text(0), "Page 3");
    // Drags from anywhere else are refused.
    QMimeData foreign;
    foreign.setText("Page 1");
    SelectRows({0});
    drop(6, &foreign);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 4, 5, 3, 6, 7}));
}

TEST_F(PageTabsTest, IconsShowThePageAsTheRenderToolPaintsItAtTheThumbnailZoom) {
    Open(3);
    TPagesTab& tab = form->pagesTab();
    tab.ReadinAllTumbsExecute();
    ASSERT_EQ(form->doc().pagelist.images.size(), 3u);
    const double dpi = tab.logicalDpiX();
    for (int page = 1; page <= 3; ++page) {
        const double z = ThumbnailZoom(PageBoxOf(form->doc().pages[page - 1]), dpi, false);
        const QImage expected = RenderToolPicture(file, page, dpi * z / 100);
        ASSERT_FALSE(expected.isNull());
        // The row's icon as the list shows it, inside the frame drawn from (5, 5).
        const QIcon icon = tab.ListView1->topLevelItem(page - 1)->icon(0);
        const QImage shown = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_RGB32);
        const QRect inside = QRect(QPoint(5, 5), expected.size()).intersected(QRect(0, 0, 64, 64));
        EXPECT_EQ(DifferentPixels(shown.copy(inside), expected.copy(inside.translated(-5, -5))), 0) << page;
    }
}

// Rows whose page is not drawn yet show one shared white icon (a long document would otherwise
// hold a picture per page); reading the icons in gives each row its own.
TEST_F(PageTabsTest, RowsNotDrawnShareOneWhiteIconUntilTheirPageIsRead) {
    Open(4);
    TPagesTab& tab = form->pagesTab();
    const auto shown = [&](int row) { return tab.ListView1->topLevelItem(row)->icon(0); };
    const auto white = [](const QIcon& icon) {
        const QImage image = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
            }
        }
        return !image.isNull();
    };
    // Row 1 may have been drawn by the preview of the selected first page.
    const qint64 blank = shown(1).cacheKey();
    EXPECT_TRUE(white(shown(1)));
    for (int row = 2; row < 4; ++row) EXPECT_EQ(shown(row).cacheKey(), blank) << row;

    tab.ReadinAllTumbsExecute();
    for (int row = 1; row < 4; ++row) {
        EXPECT_NE(shown(row).cacheKey(), blank) << row;
        EXPECT_FALSE(white(shown(row))) << row;
    }
    EXPECT_NE(shown(2).cacheKey(), shown(3).cacheKey());
}

TEST_F(PageTabsTest, ACancelledReadInLeavesAUsableListWithFewerIcons) {
    Open(5);
    TPagesTab& tab = form->pagesTab();
    // The cancel arrives while the read-in lets the event loop run before its second page.
    int steps = 0;
    QObject::connect(tab.ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 && ++steps == 1) tab.CancelReadinAllTumbs->trigger();
    });
    tab.ReadinAllTumbsExecute();
    EXPECT_LT(form->doc().pagelist.images.size(), 5u);
    EXPECT_FALSE(form->doc().pagelist.inreadintump);
    SelectRows({4});
    QTest::mouseClick(tab.MoveTotheStart, Qt::LeftButton);
    EXPECT_EQ(Order()[0], 5);
}

TEST_F(PageTabsTest, APreviewClickPicksTheTargetAndDrawsTheX) {
    Open(2);
    form->pageControl()->setCurrentIndex(kBookmarksTab);
    TBookmarksTab& tab = form->bookmarksTab();
    tab.ZoomEd3->setValue(100);
    QApplication::processEvents();
    QTest::mouseClick(tab.PaintBox3, Qt::LeftButton, Qt::NoModifier, QPoint(120, 80));
    const double dpi = tab.PaintBox3->logicalDpiX();
    EXPECT_FLOAT_EQ(form->doc().bookmarkpick.globalxp, static_cast<float>(120 * 72 / dpi));
    EXPECT_FLOAT_EQ(form->doc().bookmarkpick.globalyp, static_cast<float>(80 * 72 / dpi));
    const QImage shown = tab.PaintBox3->grab().toImage();
    for (const QPoint p : {QPoint(120, 80), QPoint(113, 73), QPoint(127, 73), QPoint(113, 87)}) {
        EXPECT_EQ(shown.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
    }
    // Off the strokes the page shows through.
    const QImage& page = tab.PaintBox3->picture();
    for (const QPoint p : {QPoint(120, 73), QPoint(120, 92), QPoint(108, 80)}) {
        EXPECT_EQ(shown.pixelColor(p), page.pixelColor(p - QPoint(5, 5))) << p.x() << "," << p.y();
    }

    // A new bookmark takes the point; the tree shows it, and the document is modified.
    form->doc().flags.modifieddocument = false;
    tab.NewBookBtn->click();
    ASSERT_EQ(tab.TreeView1->topLevelItemCount(), 1);
    EXPECT_TRUE(form->doc().flags.modifieddocument);
    const BookmarkTree::Node* node = tab.SelectedNode();
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->data.xp, form->doc().bookmarkpick.globalxp);
    tab.TreeView1->currentItem()->setText(0, "Chapter");
    EXPECT_EQ(node->caption, u"Chapter");
}

TEST_F(PageTabsTest, TheLayerComparisonRestoresTheViewOptionsOnEveryPath) {
    Open(1);
    ViewOptions& o = form->doc().viewoptions;
    o.ViewShowpictures1 = true;
    o.showinvisibletext = false;
    // Cancel in the mode dialog.
    WhenShown<QDialog>([](QDialog& d) { d.reject(); });
    form->action("ShowDifferenceBtn")->trigger();
    EXPECT_TRUE(o.ViewShowpictures1);
    EXPECT_FALSE(o.showinvisibletext);
    // A page that renders nothing.
    TPageRec& page = form->doc().pages[0];
    const TPageBox kept = page.mediabox;
    page.mediabox.x2 = page.mediabox.x1;
    const auto windows = QApplication::topLevelWidgets().size();
    ShowLayerDifference(*form, {});
    EXPECT_TRUE(o.ViewShowpictures1);
    EXPECT_FALSE(o.showinvisibletext);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    // A page that renders: the viewer shows the result.
    page.mediabox = kept;
    ShowLayerDifference(*form, {1, 0, 0});
    EXPECT_GT(QApplication::topLevelWidgets().size(), windows);
    EXPECT_TRUE(o.ViewShowpictures1);
    EXPECT_FALSE(o.showinvisibletext);
}

TEST_F(PageTabsTest, TheContentEditorChangesThePageOnlyOnChangeContent) {
    Open(1);
    const std::vector<uint8_t> before = form->doc().pages[0].content;
    WhenShown<TEditContentForm>([](TEditContentForm& d) {
        EXPECT_TRUE(QFontInfo(d.memo()->font()).fixedPitch()) << QFontInfo(d.memo()->font()).family().toStdString();
        d.memo()->setPlainText("q Q");
        d.reject();
    });
    form->action("EditEditcontentpagesourcecode1")->trigger();
    EXPECT_EQ(form->doc().pages[0].content, before);
    WhenShown<TEditContentForm>([](TEditContentForm& d) {
        d.memo()->setPlainText(d.memo()->toPlainText() + "\n% \u00e9");
        d.accept();
    });
    form->action("EditEditcontentpagesourcecode1")->trigger();
    const std::vector<uint8_t>& after = form->doc().pages[0].content;
    ASSERT_GE(after.size(), 5u);
    EXPECT_EQ(std::string(after.end() - 5, after.end()), "% \xe9\r\n");
    EXPECT_TRUE(form->doc().pages[0].contentchanged);
}

}  // namespace
}  // namespace halvora
