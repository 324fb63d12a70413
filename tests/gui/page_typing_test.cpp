// Direct typing in the real page view: keys typed with QTest go through the application's key
// filter into the document; the caret and the marking are judged on the view's pixels.
#include "pdf/content/content_splice.h"
#include "edit/text/typing.h"
#include "gui/add_text_dialog.h"
#include "gui/creation_tools.h"
#include "gui/dialog_answers.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_typing.h"
#include "gui/palette_panel.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"
#include "json_value.h"
#include "subprocess.h"
#include "tools/gesture_script.h"
#include "test_paths.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;

class PageTypingTest : public ::testing::Test {
protected:
    void Open(const std::string& ops) {
        file = folder.path() / "typing.pdf";
        std::ofstream(file, std::ios::binary) << OnePagePdf(ops);
        form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(file.string()));
        StartAnsweringModals();
        doc().view.pageed = 1;
        form->view().SetScrollposToPage();
        form->view().PaintBox1Paint();
        QApplication::processEvents();
        script = std::make_unique<GestureScript>(*form);
        typing = form->findChild<PageViewTyping*>("PageViewTyping");
        ASSERT_NE(typing, nullptr);
    }
    void TypingTool() { Run("tool TextFreetextedit1"); }
    void Run(const std::string& s) {
        const std::string why = script->Run(s);
        ASSERT_TRUE(why.empty()) << why;
    }
    DocumentState& doc() { return form->doc(); }
    std::string Content() {
        const auto c = PageContent(doc().pages[0]);
        return {c.begin(), c.end()};
    }
    // The codes of the page's text runs after a fresh reading.
    std::vector<std::u16string> Runs() {
        InterpretPageAgain(doc(), 0);
        std::vector<std::u16string> out;
        for (const ttext& t : doc().texte) {
            if (t.page == 1 && t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty()) {
                out.push_back(t.textobj->codetext);
            }
        }
        return out;
    }

    ScratchFolder folder;
    std::filesystem::path file;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<GestureScript> script;
    PageViewTyping* typing = nullptr;
};

// "Hello" at 20 points from (40, 100), "World" 24 points below; H is 14.4 points wide: a click
// at x = 50 lands after it, one at x = 41 before it.
const char* const kHello = "BT /F1 20 Tf 40 100 Td (Hello) Tj ET BT /F1 20 Tf 40 76 Td (World) Tj ET";

TEST_F(PageTypingTest, TypedKeysGoIntoTheRunAtTheCaret) {
    Open(kHello);
    TypingTool();
    Run("press 50 105\nrelease 50 105");
    ASSERT_TRUE(typing->typing());
    EXPECT_EQ(typing->caret().cursorPos, 0);
    Run("type abc");
    EXPECT_EQ(Runs(), (std::vector<std::u16string>{u"Habcello", u"World"}));
    EXPECT_EQ(typing->caret().cursorPos, 3);
    // Tab, and Ctrl+V without text on the clipboard, type nothing; Escape ends typing.
    QApplication::clipboard()->clear();
    const std::string before = Content();
    Run("key Tab\nkey V ctrl");
    EXPECT_EQ(Content(), before);
    Run("key Escape");
    EXPECT_FALSE(typing->typing());
    Run("type x");
    EXPECT_EQ(Content(), before);
}

// A double click on an empty place with the Pointer starts one new text there, typed into at once.
TEST_F(PageTypingTest, DoubleClickOnAnEmptyPlaceStartsOneNewText) {
    Open(kHello);
    Run("tool Zeiger1Btn");
    const auto count = [this](const std::string& what) {
        const std::string c = Content();
        size_t n = 0;
        for (size_t at = c.find(what); at != std::string::npos; at = c.find(what, at + 1)) ++n;
        return n;
    };
    const size_t before = count("BT");
    Run("dclick 150 150");
    ASSERT_TRUE(typing->typing());
    EXPECT_EQ(count("BT"), before + 1);
    Run("type Z");
    EXPECT_EQ(Runs(), (std::vector<std::u16string>{u"Hello", u"World", u"Z"}));
}

// A double click on a run selected with the Pointer types into it: the run leaves the selection,
// and its frame and highlight leave the view, so none stands over the old extent while the text
// grows.
TEST_F(PageTypingTest, TypingIntoASelectedRunDropsItsFrame) {
    Open(kHello);
    Run("tool Zeiger1Btn");
    Run("press 50 105\nrelease 50 105");
    const GestureState& g = form->pageTools().gestures().state;
    ASSERT_TRUE(g.globalselected);
    PageView& view = form->view();
    const int32_t oldright = g.globalrre.right;  // the run's right end with the frame's margin
    // The frame on the view (its rectangle is kept from the page's corner).
    const QRect frame = QRect(QPoint(g.globalrre.left, g.globalrre.top), QPoint(g.globalrre.right, g.globalrre.bottom))
                            .translated(view.lastPageRect(1).topLeft());
    // Dark pixels of the view along the frame's top edge, which lies above the text.
    const auto marked = [&] {
        QApplication::processEvents();
        const QImage seen = view.paintBox()->grab().toImage();
        int n = 0;
        for (int x = std::max(frame.left(), 0); x <= frame.right() && x < seen.width(); ++x) {
            if (frame.top() >= 0 && frame.top() < seen.height() && qGray(seen.pixel(x, frame.top())) < 160) ++n;
        }
        return n;
    };
    // A frame's edge is a line along it; a crossing caret or cross-hair marks a pixel or two.
    const int edge = frame.width() / 2;
    ASSERT_GT(marked(), edge) << "the selected run has its frame";
    Run("move 51 105");
    ASSERT_FALSE(FormCreationTools(*form).Preview().marks.empty()) << "the pointer marks the run it is over";
    Run("dclick 50 105");
    ASSERT_TRUE(typing->typing());
    Run("key End\ntype  more");
    ASSERT_EQ(Runs().front(), u"Hello more");
    EXPECT_FALSE(g.globalselected);
    EXPECT_LT(marked(), 4);
    // Nor does the pointer's hover mark, taken at the last move over the run, stay on the view;
    // once typing ends it comes back over the grown run.
    EXPECT_TRUE(FormCreationTools(*form).Preview().marks.empty());
    Run("key Escape");
    const std::vector<QPolygon> marks = FormCreationTools(*form).Preview().marks;
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_GT(marks[0].boundingRect().right(), oldright) << "the mark takes in the typed letters";
}

TEST_F(PageTypingTest, EditingKeysOnTheView) {
    Open(kHello);
    TypingTool();
    Run("press 50 105\nrelease 50 105");
    Run("key Backspace\nkey End\nkey Left\nkey Delete");
    EXPECT_EQ(Runs(), (std::vector<std::u16string>{u"ell", u"World"}));
    // Shift+Home marks back to the start; a letter replaces the marking.
    Run("key Home shift\ntype Y");
    EXPECT_EQ(Runs(), (std::vector<std::u16string>{u"Y", u"World"}));
}

TEST_F(PageTypingTest, CaretIsTwoPixelsWideAtItsPoint) {
    Open(kHello);
    TypingTool();
    Run("press 50 105\nrelease 50 105");
    Run("key Right");
    const QRect caret = typing->caretOnScreen();
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(caret.width(), 2);
    EXPECT_EQ(caret.height(), 27);  // 20 points at 96 dpi
    // The caret is drawn over the page picture: black in the shown view, not all black beneath.
    const QImage shot = form->view().paintBox()->grab().toImage();
    const QImage& page = form->view().picture();
    int beneath = 0;
    for (int y = caret.top(); y <= caret.bottom(); ++y) {
        for (int x = caret.left(); x <= caret.right(); ++x) {
            EXPECT_EQ(shot.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
            beneath += page.pixelColor(x, y) != QColor(Qt::black);
        }
    }
    EXPECT_GT(beneath, caret.height());
}

TEST_F(PageTypingTest, MarkingInvertsExactlyItsCells) {
    Open(kHello);
    TypingTool();
    Run("press 50 105\nrelease 50 105");
    const QImage plain = form->view().picture().copy();
    Run("key Right shift\nkey Right shift\nkey Right shift");
    const std::vector<QRect> cells = typing->markingOnScreen();
    ASSERT_EQ(cells.size(), 1u);
    QImage marked = plain.convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&marked);
        DrawMarkingToCanvas(p, cells);
    }
    const QRect cell = cells[0];
    for (int y = cell.top() - 2; y <= cell.bottom() + 2; ++y) {
        for (int x = cell.left() - 2; x <= cell.right() + 2; ++x) {
            const QRgb a = plain.pixel(x, y) & 0xFFFFFF, b = marked.pixel(x, y) & 0xFFFFFF;
            EXPECT_EQ(b, cell.contains(x, y) ? (a ^ 0xFFFFFF) : a) << x << "," << y;
        }
    }
    // Drawing it twice gives the picture back.
    {
        QPainter p(&marked);
        DrawMarkingToCanvas(p, cells);
    }
    EXPECT_EQ(marked, plain.convertToFormat(QImage::Format_RGB32));
    // A colour picked from the palette colours exactly the marked characters.
    auto* palette = form->findChild<PalettePanel*>();
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->applyToMarkedText);
    EXPECT_TRUE(palette->applyToMarkedText(0x0000FF));
    EXPECT_EQ(Runs(), (std::vector<std::u16string>{u"H", u"ell", u"o", u"World"}));
    for (const ttext& t : doc().texte) {
        if (t.page != 1 || t.objtyp != kObjText || !t.textobj || t.textobj->codetext.empty()) continue;
        EXPECT_EQ(t.col2 & 0xFFFFFF, t.textobj->codetext == u"ell" ? 0x0000FFu : 0u);
    }
}

TEST_F(PageTypingTest, ClipboardCopyAndPaste) {
    Open(kHello);
    TypingTool();
    Run("press 41 105\nrelease 41 105");
    ASSERT_EQ(typing->caret().cursorPos, -1);
    Run("key Down shift\nkey End shift\nkey C ctrl");
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), QStringLiteral("Hello\nWorld"));
    EXPECT_TRUE(mime->html().contains(QStringLiteral("Hello")));
    EXPECT_TRUE(mime->html().contains(QStringLiteral("20pt")));
    Run("key Escape");
    TypingTool();
    Run("press 60 80\nrelease 60 80\nkey End");
    QApplication::clipboard()->setText(QStringLiteral("ab\r\ncd"));
    Run("key V ctrl");
    EXPECT_EQ(Runs(), (std::vector<std::u16string>{u"Hello", u"Worldab", u"cd"}));
    // "Copy the text to the clipboard" takes the document's text as the text export lays it out.
    QAction* copy = form->findChild<QAction*>("CopyTextAction");
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    const QString all = QApplication::clipboard()->text();
    EXPECT_TRUE(all.contains(QStringLiteral("Hello"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Worldab"))) << all.toStdString();
}

TEST_F(PageTypingTest, GestureProgramTypesAndReportsTheCaret) {
    Open(kHello);
    const auto script = folder.path() / "script";
    std::ofstream(script) << "tool TextFreetextedit1\npress 50 105\nrelease 50 105\ntype xy\nkey Left shift\n";
    const auto out = folder.path() / "out.pdf";
    const auto r = integration::RunProcess({"/bin/sh", "-c", std::string(HALVORA_GESTURE_PATH) + " " + file.string() +
                                                                 " " + out.string() + " < " + script.string()},
                                           std::chrono::seconds(120));
    ASSERT_TRUE(r.Exited(0)) << r.out;
    const auto json = integration::ParseJson(r.out);
    ASSERT_TRUE(json && json->IsObject()) << r.out;
    const auto* caret = json->Get("caret");
    ASSERT_NE(caret, nullptr) << r.out;
    EXPECT_EQ(caret->Get("page")->number, 1);
    EXPECT_EQ(caret->Get("position")->number, 1);  // after "Hx", "y" marked
    const auto& anchor = caret->Get("anchor")->items;
    ASSERT_EQ(anchor.size(), 2u);
    EXPECT_EQ(anchor[0].number, caret->Get("object")->number);
    EXPECT_EQ(anchor[1].number, 2);
    const auto text = integration::RunProcess({"pdftotext", out.string(), "-"}, std::chrono::seconds(60));
    if (text.started) {
        EXPECT_NE(text.out.find("Hxyello"), std::string::npos) << text.out;
    }
}

// "Hello" and "World" as above, with a red square far from them at (200, 20), 30 points wide.
const std::string kHelloAndSquare = std::string(kHello) + " 1 0 0 rg 200 20 30 30 re f";

TEST_F(PageTypingTest, AKeyRepaintsOnlyThePartItChanged) {
    Open(kHelloAndSquare);
    TypingTool();
    Run("press 50 105\nrelease 50 105\nkey End");
    PageView& view = form->view();
    const QPoint square = view.lastPageRect(1).topLeft() + QPoint(215 * 96 / 72, (200 - 35) * 96 / 72);
    ASSERT_EQ(view.picture().pixel(square) & 0xFFFFFF, 0xFF0000u);
    // Before each key the square turns blue behind the view's back: a key that repaints only its
    // part keeps the red square, while what it changed is drawn as a whole repaint draws it.
    // (Enter reads the page again, which brings the red back into the record.)
    struct Key {
        const char* keys;
        bool recordkept;
    };
    for (const Key k : {Key{"type W", true}, Key{"key Backspace", true}, Key{"key Enter", false}, Key{"key Backspace", false}}) {
        SCOPED_TRACE(k.keys);
        for (ttext& t : doc().texte) {
            if (t.page == 1 && t.objtyp == kObjPath && t.fill > 0) t.col2 = 0xFF0000;
        }
        Run(k.keys);
        const QImage part = view.picture().copy();
        EXPECT_EQ(part.pixel(square) & 0xFFFFFF, 0xFF0000u);
        view.DelAllPageBits();
        view.PaintBox1Paint();
        const QImage whole = view.picture().copy();
        if (k.recordkept) {
            EXPECT_EQ(whole.pixel(square) & 0xFFFFFF, 0x0000FFu);
        }
        // Outside the square the partly repainted view is the whole page.
        QImage masked = part, expected = whole;
        const QRect around(square - QPoint(25, 25), QSize(50, 50));
        for (QImage* img : {&masked, &expected}) {
            QPainter p(img);
            p.fillRect(around, Qt::white);
        }
        EXPECT_EQ(DifferentPixels(masked, expected), 0);
        // The page picture with the red square again for the next key.
        for (ttext& t : doc().texte) {
            if (t.page == 1 && t.objtyp == kObjPath && t.fill > 0) t.col2 = 0x0000FF;
        }
        view.DelAllPageBits();
        view.PaintBox1Paint();
    }
    EXPECT_EQ(Runs(), (std::vector<std::u16string>{u"Hello", u"World"}));
}

TEST_F(PageTypingTest, DrawOnlyTextLeavesOutTheRestWhileTyping) {
    Open(kHelloAndSquare);
    QAction* onlytext = form->findChild<QAction*>("DrawOnlyTextinEditModeCheck");
    ASSERT_NE(onlytext, nullptr);
    onlytext->setChecked(true);
    PageView& view = form->view();
    const QPoint square = view.lastPageRect(1).topLeft() + QPoint(215 * 96 / 72, (200 - 35) * 96 / 72);
    auto shown = [&] { return view.picture().pixel(square) & 0xFFFFFF; };
    EXPECT_EQ(shown(), 0xFF0000u);  // no caret: everything is drawn
    TypingTool();
    Run("press 50 105\nrelease 50 105");
    ASSERT_TRUE(typing->typing());
    EXPECT_EQ(shown(), 0xFFFFFFu);
    onlytext->setChecked(false);
    EXPECT_EQ(shown(), 0xFF0000u);
    onlytext->setChecked(true);
    EXPECT_EQ(shown(), 0xFFFFFFu);
    Run("key Escape");
    EXPECT_EQ(shown(), 0xFF0000u);
}

TEST_F(PageTypingTest, PasteTextWithAPositionOpensAddTextWithTheClipboard) {
    Open(kHello);
    QAction* paste = form->findChild<QAction*>("PasteTextClipAction");
    ASSERT_NE(paste, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("ab\r\ncd"));
    paste->trigger();
    EXPECT_TRUE(form->action("TextAusgeben1")->isChecked());
    QString memo;
    WhenShown<TAddTextForm>([&memo](TAddTextForm& d) {
        memo = d.Memo1->toPlainText();
        d.reject();
    });
    Run("press 150 50\nrelease 150 50");
    EXPECT_EQ(memo, QStringLiteral("ab\ncd"));
    // Only the first press pastes; another tool ends the mode as well.
    WhenShown<TAddTextForm>([](TAddTextForm& d) {
        d.Memo1->setPlainText(QStringLiteral("typed"));
        d.reject();
    });
    Run("press 150 50\nrelease 150 50");
    paste->trigger();
    form->action("Zeiger1Btn")->trigger();
    form->action("TextAusgeben1")->trigger();
    WhenShown<TAddTextForm>([&memo](TAddTextForm& d) {
        memo = d.Memo1->toPlainText();
        d.reject();
    });
    Run("press 150 50\nrelease 150 50");
    EXPECT_EQ(memo, QStringLiteral("typed"));
}

TEST(PageTypingOptions, UndoAfterEveryCharacterSurvivesARestart) {
    ScratchFolder folder;
    for (const bool on : {true, false}) {
        {
            auto form = ShownForm(folder);
            QAction* undo = form->findChild<QAction*>("SaveUndoAfterEveryCharCheck");
            ASSERT_NE(undo, nullptr);
            undo->setChecked(on);
            form->close();
        }
        auto form = ShownForm(folder);
        EXPECT_EQ(form->findChild<QAction*>("SaveUndoAfterEveryCharCheck")->isChecked(), on);
    }
}

}  // namespace
}  // namespace halvora
