// The annotation panel: which controls each kind of annotation shows, and its update after an
// annotation of the current page changed.
#include "model/comment_record.h"
#include "gui/annotation_panel.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "model/document_state.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace halvora {
namespace {

using namespace halvora::testing;

// The controls shown for an annotation, as a sorted list of names.
std::set<std::string> Shown(int32_t k, int32_t b, bool ch) {
    std::set<std::string> shown;
    for (const std::string_view c : AnnotationPanelControls())
        if (AnnotationControlVisible(c, k, b, ch)) shown.emplace(c);
    return shown;
}

TEST(AnnotationPanelTable, ControlsShownForEachKind) {
    const std::set<std::string> colourLine = {"CommentColorBox", "Label15", "CaptionEd", "KommentarMemo"};
    struct Row {
        int32_t k, b;
        bool ch;
        std::set<std::string> shown;
    };
    const Row rows[] = {
        // note and stamp: icon box
        {1, 0, false, {"CommentColorBox", "Label15", "CaptionEd", "KommentarMemo", "IconBox", "Label14"}},
        {3, 0, false, {"CommentColorBox", "Label15", "CaptionEd", "KommentarMemo", "IconBox", "Label14"}},
        // free text
        {2, 0, false, {"CommentColorBox", "Label15", "CaptionEd", "KommentarMemo", "DontFillBtn"}},
        // text field
        {7, 0, false, {"CommentColorBox", "Label15", "CaptionEd", "KommentarMemo", "DontFillBtn", "LineWidEd",
                       "CommentIntColorBox", "FontColorBox", "ComFontBtn", "FontSizeEd", "FontSizeLabel",
                       "MultilineCheck", "AlignBox"}},
        // check box
        {7, 1, false, {"CommentColorBox", "Label15", "CaptionEd", "DontFillBtn", "LineWidEd", "CommentIntColorBox",
                       "FontColorBox", "FontSizeEd", "FontSizeLabel"}},
        // push button
        {7, 2, false, {"CommentColorBox", "Label15", "CaptionEd", "DontFillBtn", "LineWidEd", "CommentIntColorBox",
                       "FontColorBox", "FontSizeEd", "FontSizeLabel", "ButtonCaptionEd"}},
        // radio buttons: no caption, a duplicate button
        {7, 3, false, {"CommentColorBox", "DontFillBtn", "LineWidEd", "CommentIntColorBox", "FontColorBox",
                       "FontSizeEd", "FontSizeLabel", "DuplicateBtn"}},
        {7, 4, false, {"CommentColorBox", "DontFillBtn", "LineWidEd", "CommentIntColorBox", "FontColorBox",
                       "FontSizeEd", "FontSizeLabel", "DuplicateBtn"}},
        // choice field
        {7, 0, true, {"CommentColorBox", "Label15", "CaptionEd", "DontFillBtn", "LineWidEd", "CommentIntColorBox",
                      "FontColorBox", "FontSizeEd", "FontSizeLabel", "AnnotListBox", "EditListBtn"}},
        // link
        {8, 0, false, {"Label17", "FollowLink"}},
        // line, polyline, ink
        {9, 0, false, {"CommentColorBox", "KommentarMemo", "LineWidEd"}},
        {13, 0, false, {"CommentColorBox", "KommentarMemo", "LineWidEd"}},
        {16, 0, false, {"CommentColorBox", "KommentarMemo", "LineWidEd"}},
        // square, circle, polygon
        {10, 0, false, {"CommentColorBox", "KommentarMemo", "LineWidEd", "DontFillBtn", "CommentIntColorBox"}},
        {11, 0, false, {"CommentColorBox", "KommentarMemo", "LineWidEd", "DontFillBtn", "CommentIntColorBox"}},
        {12, 0, false, {"CommentColorBox", "KommentarMemo", "LineWidEd", "DontFillBtn", "CommentIntColorBox"}},
        // highlight and the other text markups
        {4, 0, false, colourLine},
        {5, 0, false, colourLine},
        {6, 0, false, colourLine},
        // kinds above the link's without a row of their own: only the memo
        {14, 0, false, {"KommentarMemo"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("k " + std::to_string(r.k) + " b " + std::to_string(r.b) + " ch " + std::to_string(r.ch));
        EXPECT_EQ(Shown(r.k, r.b, r.ch), r.shown);
    }
}

TEST(AnnotationPanelWindow, PlacedOnceShownForTheCurrentAnnotationHiddenWithout) {
    ScratchFolder folder;
    auto form = OpenedForm(folder, {{300, 200}, {300, 200}});
    DocumentState& doc = form->doc();
    TAnnotationForm& panel = form->annotationPanel();
    form->commentchanged();
    EXPECT_FALSE(panel.isVisible());
    // Showing the selection is no change of the document.
    EXPECT_FALSE(doc.flags.modifieddocument);
    EXPECT_FALSE(form->windowTitle().endsWith("*]"));

    // A check box on page 1, an annotation current on page 2.
    TComment* box = AddNewComment(doc.pages[0].comments);
    box->kind = 7;
    box->texts.Edit().formtype = u"/Btn";
    box->ffflags = 0;
    doc.pages[0].acomment = 1;
    AddNewComment(doc.pages[1].comments)->kind = 1;
    doc.pages[1].acomment = 1;
    doc.view.pageed = 1;
    form->commentchanged();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.lastatvicecommentpage, 1);
    EXPECT_EQ(doc.pages[1].acomment, 0);  // other pages lose their current annotation
    const QRect main = form->frameGeometry();
    EXPECT_EQ(panel.x(), main.left() + 20);
    EXPECT_EQ(panel.y(), main.top() + main.height() - panel.height() - 20);
    EXPECT_FALSE(panel.control("KommentarMemo")->isVisible());
    EXPECT_TRUE(panel.control("DontFillBtn")->isVisible());
    EXPECT_FALSE(panel.dontchangenow);
    EXPECT_FALSE(doc.undo.nosaveundo);

    // Moved by the user, it stays where it is.
    panel.move(panel.x() + 50, panel.y() - 30);
    const QPoint moved = panel.pos();
    box->kind = 8;
    form->commentchanged();
    EXPECT_EQ(panel.pos(), moved);
    EXPECT_TRUE(panel.control("FollowLink")->isVisible());
    EXPECT_FALSE(panel.control("CaptionEd")->isVisible());

    doc.pages[0].acomment = 2;  // beyond the list
    form->commentchanged();
    EXPECT_FALSE(panel.isVisible());
}

}  // namespace
}  // namespace halvora
