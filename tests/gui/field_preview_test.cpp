// A form field changed in the window shows on the page as the saved file shows it in poppler:
// the same size, wrapping and place of the text, not a look of the view's own; and the save
// after it keeps every other field's appearance stream byte for byte.
#include "annotations/comment_links.h"
#include "edit/gestures/annotation_commit.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "model/document_state.h"
#include "pdf/writer/document_save.h"
#include "qpdf_appearances.h"
#include "subprocess.h"
#include "test_paths.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>

namespace halvora {
namespace {

using namespace halvora::testing;
using integration::RunProcess;

// Pixels darker than this are ink.
constexpr int kInk = 140;

struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int64_t pixels = 0;
    int lines = 0;  // bands of rows with ink, parted by at least two rows without
};

InkBox InkOf(const QImage& image) {
    InkBox box;
    int blank = 2;
    for (int y = 0; y < image.height(); ++y) {
        bool row = false;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= kInk) continue;
            row = true;
            ++box.pixels;
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
        if (row && blank >= 2) ++box.lines;
        blank = row ? 0 : blank + 1;
    }
    return box;
}

struct PreviewCase {
    const char* file;
    int32_t widget;      // the field's widget object
    const char16_t* value;
    int lines;           // text lines the saved appearance shows
};

// Multi-line text wraps in the field's own size; an automatic size shrinks a long value to the
// field's width; a field without an appearance of its own gets the save's new one (comb cells).
TEST(FieldPreview, AChangedFieldShowsAsPopplerDrawsTheSavedFile) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1 && command -v qpdf >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "poppler or qpdf missing";
    }
    const std::filesystem::path corpus = HALVORA_CORPUS_DIR;
    if (!std::filesystem::exists(corpus)) {
        if (std::getenv("CI") != nullptr) FAIL() << "corpus missing under CI";
        GTEST_SKIP() << "corpus absent";
    }
    const PreviewCase cases[] = {
        {"pdfjs/annotation-tx3.pdf", 29,
         u"A note on the first line\r\nand a second one that is long enough to wrap inside the box twice over, "
         u"so that the wrapping itself is compared",
         3},
        {"pdfjs/160F-2019.pdf", 405, u"Dupont-Aignan de la Villardiere-Montmorency", 1},
        {"pdfjs/prefilled_f1040.pdf", 1579, u"123456789", 1},
    };
    ScratchFolder folder;
    auto form = ShownForm(folder);
    form->action("HandBtn")->trigger();
    int compared = 0;
    for (const PreviewCase& k : cases) {
        SCOPED_TRACE(k.file);
        const std::filesystem::path source = corpus / k.file;
        ASSERT_TRUE(std::filesystem::exists(source));
        form->doc().view.zoomed = 100;
        ASSERT_TRUE(form->OpenFile(source.string()));
        DocumentState& doc = form->doc();
        TPageRec& page = doc.pages[0];
        int32_t index = -1;
        for (uint32_t i = 0; i < page.comments.count; ++i) {
            if (page.comments[i].comobj == k.widget && !page.comments[i].fromparent) index = static_cast<int32_t>(i);
        }
        ASSERT_GE(index, 0) << "widget " << k.widget;
        page.acomment = index + 1;
        AnnotationWindowValues v;
        v.text = k.value;
        v.caption = GetCommentCaption(doc, {0, static_cast<uint32_t>(index)});
        ASSERT_TRUE(CopyAnnotationWindowValues(doc, 1, v));
        page.acomment = 0;
        form->view().DelAllPageBits();
        form->view().PaintBox1Paint();
        QApplication::processEvents();

        PageView& view = form->view();
        const QRect shownpage = view.lastPageRect(1);
        ASSERT_FALSE(shownpage.isEmpty());
        const double scale = view.dpi() * doc.view.zoomed / 100 / 72;
        const TComment& c = page.comments[static_cast<uint32_t>(index)];
        // Inside the field's border, so that the view's frame of the selected field is left out.
        const QRect field(QPoint(static_cast<int>(c.x1 * 72 * scale) + 3, static_cast<int>(c.y1 * 72 * scale) + 3),
                          QPoint(static_cast<int>(c.x2 * 72 * scale) - 3, static_cast<int>(c.y2 * 72 * scale) - 3));
        const QRect visible = field.translated(shownpage.topLeft()).intersected(view.paintBox()->rect());
        ASSERT_GT(visible.height(), 8);
        const QImage shown = view.paintBox()->grab(visible).toImage().convertToFormat(QImage::Format_RGB32);

        const std::filesystem::path saved = folder.path() / "saved.pdf";
        ASSERT_EQ(SavePDFNEW(doc, saved.string()), 1);
        const auto r = RunProcess({"pdftoppm", "-r", std::to_string(view.dpi() * doc.view.zoomed / 100), "-f", "1", "-l", "1",
                                   "-png", "-singlefile", saved.string(), (folder.path() / "poppler").string()},
                                  std::chrono::seconds(60));
        ASSERT_TRUE(r.Exited(0)) << r.out;
        const auto check = RunProcess({"qpdf", "--check", saved.string()}, std::chrono::seconds(60));
        EXPECT_TRUE(check.Exited(0)) << check.out;
        const QImage poppler(QString::fromStdString((folder.path() / "poppler.png").string()));
        ASSERT_FALSE(poppler.isNull());
        EXPECT_LE(std::abs(poppler.width() - shownpage.width()), 1);
        const QImage expected =
            poppler.copy(visible.translated(-shownpage.topLeft())).convertToFormat(QImage::Format_RGB32);

        const InkBox a = InkOf(shown), b = InkOf(expected);
        ASSERT_GT(b.pixels, 20) << "poppler draws no text in the field";
        if (visible == field.translated(shownpage.topLeft())) {
            EXPECT_EQ(b.lines, k.lines);
        }
        EXPECT_EQ(a.lines, b.lines);
        for (const auto& [ours, theirs, edge] : {std::tuple{a.left, b.left, "left"}, std::tuple{a.right, b.right, "right"},
                                                 std::tuple{a.top, b.top, "top"}, std::tuple{a.bottom, b.bottom, "bottom"}}) {
            EXPECT_LE(std::abs(ours - theirs), 2) << edge << " edge of the text";
        }
        EXPECT_LE(std::abs(a.pixels - b.pixels), b.pixels / 5 + 10) << "ink " << a.pixels << " against " << b.pixels;

        // Drawing the change read fonts for the view: the save still writes every other field's
        // appearance as the file had it.
        const std::string widget = std::to_string(k.widget) + " 0 R";
        const auto before = integration::WidgetNormalAppearances(integration::QpdfObjectsByRef(source));
        const auto after = integration::WidgetNormalAppearances(integration::QpdfObjectsByRef(saved));
        size_t kept = 0;
        for (const auto& [ref, streams] : before) {
            if (ref == widget) continue;
            const auto it = after.find(ref);
            EXPECT_TRUE(it != after.end() && it->second == streams) << ref << "'s appearance changed";
            ++kept;
        }
        EXPECT_EQ(kept, before.size() - (before.contains(widget) ? 1 : 0));
        ++compared;
    }
    EXPECT_EQ(compared, 3);
}

}  // namespace
}  // namespace halvora
