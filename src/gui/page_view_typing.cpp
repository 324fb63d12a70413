/*
 * Connects the page view's clicks, keys and clipboard to the typing core and draws the caret and
 * the marking over the page picture. A press or double click looks up a place in the text, builds
 * a fresh caret model and makes it current only when the core accepts it. From then on an
 * application-wide event filter claims the typing keys while the view has the focus, passes them
 * to the core, and has the caret page redrawn, in part where the key allows it. The caret model is
 * shared with the view through its marking state, which must be brought up to date before a page
 * is painted. The constructor hooks into callbacks other window parts already use, keeping the
 * earlier handler to call where there was one.
 */
#include "gui/page_view_typing.h"

#include "edit/gestures/press_mapping.h"
#include "pdf/content/content_splice.h"
#include "edit/text/text_flow.h"
#include "edit/tools/page_gestures.h"
#include "export/text_layout.h"
#include "gui/palette_panel.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace halvora {

namespace {

// Object names under which the actions are found in the window. The reflow action is only looked
// up here; the other four are created by AddOptionActions when the window lacks them.
constexpr char kReflow[] = "FreeTextEditOneObject";
constexpr char kUndoEveryChar[] = "SaveUndoAfterEveryCharCheck";
constexpr char kDrawOnlyText[] = "DrawOnlyTextinEditModeCheck";
constexpr char kCopyDocumentText[] = "CopyTextAction";
constexpr char kPasteTextClip[] = "PasteTextClipAction";

// Red sits in the low byte, so 0x336699 gives red 0x99 = 153, green 0x66 = 102 and blue 0x33 = 51.
QColor FromColour(uint32_t c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

// Both HandleKey and the event filter ask this, so a key added here is claimed from the window's
// shortcuts and handed to EditKey at once. Both Enter keys count as one.
std::optional<EditKeyCode> EditKeyOf(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return EditKeyCode::Enter;
        case Qt::Key_Delete: return EditKeyCode::Delete;
        case Qt::Key_Backspace: return EditKeyCode::Backspace;
        case Qt::Key_Home: return EditKeyCode::Home;
        case Qt::Key_End: return EditKeyCode::End;
        case Qt::Key_Up: return EditKeyCode::Up;
        case Qt::Key_Down: return EditKeyCode::Down;
        case Qt::Key_Left: return EditKeyCode::Left;
        case Qt::Key_Right: return EditKeyCode::Right;
        default: return std::nullopt;
    }
}

// The option actions of typing, added to the Text menu once.
void AddOptionActions(QWidget* window) {
    // Without a main window or a menu titled exactly "&Text" the pointer stays null. The actions
    // are then still children of the window, so findChild and Option work, but no menu shows them.
    QMenu* text = nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        for (QAction* a : main->menuBar()->actions()) {
            if (a->menu() && a->text() == QStringLiteral("&Text")) text = a->menu();
        }
    }
    const std::pair<const char*, const char*> options[] = {
        {kUndoEveryChar, "Save undo information after every typed character"},
        {kDrawOnlyText, "Draw only text when edit text  (faster)"},
        {kCopyDocumentText, "Copy the text to the clipboard"},
        {kPasteTextClip, "Paste text from the clipboard and select position..."},
    };
    for (const auto& [name, caption] : options) {
        // An action of that name that already exists is kept as it is, so building this object
        // again for the same window adds no second menu entry.
        if (window->findChild<QAction*>(name)) continue;
        auto* a = new QAction(QString::fromUtf8(caption), window);
        a->setObjectName(name);
        // This compares addresses, not characters. It works because the table above takes its
        // names from the same arrays. The two clipboard entries are commands, so they get no check
        // mark.
        a->setCheckable(name != kCopyDocumentText && name != kPasteTextClip);
        window->addAction(a);
        if (text) text->addAction(a);
    }
}

}  // namespace

// The composition mode must be restored: Paint fills the caret in black right afterwards, and
// black combined by XOR would leave the picture unchanged, so the caret would not show.
void DrawMarkingToCanvas(QPainter& p, const std::vector<QRect>& cells) {
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const QRect& r : cells) p.fillRect(r, Qt::white);
    p.restore();
}

// The caller owns the result until it passes it on; QClipboard::setMimeData takes it over. Both
// forms come from the same paragraphs, so a plain text target gets the same words as a rich one.
QMimeData* CopiedTextMime(const std::vector<CopiedParagraph>& paragraphs) {
    QTextDocument rich;
    QTextCursor cursor(&rich);
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // A new QTextDocument already holds one empty block, so only the second and later
        // paragraphs open one. Otherwise the copy would start with a blank line.
        if (i > 0) cursor.insertBlock();
        for (const CopiedRun& r : paragraphs[i]) {
            QTextCharFormat f;
            // A font size must be positive, so a run with size 0 or less is copied as 1 point.
            f.setFontPointSize(std::max(1, r.size));
            f.setForeground(FromColour(r.colour));
            cursor.insertText(QString::fromStdU16String(r.text), f);
        }
    }
    auto* mime = new QMimeData;
    mime->setHtml(rich.toHtml());
    mime->setText(QString::fromStdU16String(PlainTextOf(paragraphs)));
    return mime;
}

// The option actions come first because the findChild calls further down connect to them by name.
PageViewTyping::PageViewTyping(DocumentState& doc, PageView& view, PageViewTools& tools, QWidget* window)
    : QObject(window), doc_(doc), view_(view), tools_(tools), window_(window) {
    setObjectName("PageViewTyping");
    AddOptionActions(window);
    // The application-wide filter sees the page view's events too: a filter on the paint box as
    // well would handle each double click twice.
    qApp->installEventFilter(this);
    // The caret and the marking go over the tools' marks.
    auto before = view_.paintBox()->paintOver;
    view_.paintBox()->paintOver = [this, before](QPainter& p) {
        if (before) before(p);
        Paint(p);
    };
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers a full on and off cycle, so each phase lasts half of it: 1000 ms gives
    // a toggle every 500 ms. A zero or negative time falls back to 500 ms.
    blink_.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&blink_, &QTimer::timeout, this, [this] {
        blinkOn_ = !blinkOn_;
        view_.paintBox()->update();
    });
    if (auto* copy = window->findChild<QAction*>(kCopyDocumentText)) {
        connect(copy, &QAction::triggered, this, [this] { CopyDocumentText(); });
    }
    if (auto* paste = window->findChild<QAction*>(kPasteTextClip)) {
        connect(paste, &QAction::triggered, this, [this] { PasteTextClipActionExecute(); });
    }
    // Choosing a tool ends the paste mode.
    if (auto* selection = window->findChild<ToolSelection*>()) {
        auto unchecked = selection->onToolsUnchecked;
        selection->onToolsUnchecked = [this, unchecked] {
            intextpastemode_ = false;
            if (unchecked) unchecked();
        };
    }
    if (auto* onlytext = window->findChild<QAction*>(kDrawOnlyText)) {
        // The option counts only while typing is active. Toggled at rest, it changes nothing on
        // the pages until Activate reads it.
        connect(onlytext, &QAction::toggled, this, [this](bool on) { ShowOnlyText(active_ && on); });
    }
    // A colour picked from the palette while text is marked colours the marked characters.
    if (auto* palette = window->findChild<PalettePanel*>()) {
        auto previous = palette->applyToMarkedText;
        palette->applyToMarkedText = [this, previous](uint32_t colour) {
            // True tells the palette the colour was used up. Without typing, without a marking or
            // when the core refuses the change, the earlier handler decides, and with none the
            // answer is false.
            if (typing() && caret_.HasMarking() && SetSelTextColor(doc_, caret_, colour)) {
                view_.DelAllPageBits();
                view_.PaintBox1Paint();
                // All page pictures were just dropped and painted anew, so AfterEdit is told
                // nothing changed. It then only restarts the blink, updates the marking state and
                // scrolls, without a second page repaint.
                AfterEdit(false);
                return true;
            }
            return previous && previous(colour);
        };
    }
    PageGestures& g = tools_.gestures();
    // "Edit text directly in the document..." places the caret; the marking tools sharing the
    // press keep theirs.
    auto marking = g.routines.TextMarkingPress;
    g.routines.TextMarkingPress = [this, marking](const PressValues& p) {
        if (tools_.gestures().tools.checked == "TextFreetextedit1") {
            ClickToCaret(p, Option(kReflow));
        } else if (marking) {
            marking(p);
        }
    };
    g.routines.AddTextDirect = [this](const PressValues& p) { NewTextAt(p); };
}

// The check mark of the action is the only place an option is kept. An action missing from the
// window counts as switched off.
bool PageViewTyping::Option(const char* name) const {
    const auto* a = window_->findChild<QAction*>(name);
    return a && a->isChecked();
}

// Works on a local caret model and hands it to Activate only after StartTyping agreed. A bad index
// or a refusal therefore leaves the current caret and typing state untouched.
bool PageViewTyping::StartAt(int32_t index, int32_t pos, bool reflow) {
    if (index < 0 || static_cast<uint32_t>(index) >= doc_.texte.count) return false;
    CaretModel c;
    c.cursorpage = doc_.texte[static_cast<size_t>(index)].page;
    PlaceCaret(c, TellMeCursorObjNr(doc_, c, index), pos);
    c.reflow = reflow;
    c.undoeverychar = Option(kUndoEveryChar);
    FindMaxx(doc_, c, false, index, false, 0, 0);
    if (!StartTyping(doc_, c)) return false;
    Activate(c);
    return true;
}

// The early return matters because a change drops every page picture. Activate and EndTyping call
// this each time, mostly without a change in the option.
void PageViewTyping::ShowOnlyText(bool on) {
    // The painters read the option only while it acts.
    if (doc_.viewoptions.DrawOnlyTextinEditModeCheck == on) return;
    doc_.viewoptions.DrawOnlyTextinEditModeCheck = on;
    view_.DelAllPageBits();
    view_.PaintBox1Paint();
}

// The order counts. The caret and active_ come first since painting asks typing(), the focus is
// taken before SyncMarkingState because that records whether the view has it, and the page is
// repainted last because its picture shows the flow limits just copied.
void PageViewTyping::Activate(const CaretModel& c) {
    caret_ = c;
    active_ = true;
    ShowOnlyText(Option(kDrawOnlyText));
    blinkOn_ = true;
    blink_.start();
    view_.setFocus();
    SyncMarkingState();
    RepaintCaretPage();
}

// The two update fields name the one page that PaintBox1Paint is to draw again. When the caret
// page is no longer valid only the paint box is refreshed, which is enough to remove the caret and
// the marking.
void PageViewTyping::RepaintCaretPage() {
    // The page picture holds the flow limits while typing: keys repaint only parts of it later.
    if (CaretPageValid(doc_, caret_)) {
        view_.updatespecialpage = true;
        view_.updatespecialpagenr = caret_.cursorpage;
        view_.PaintBox1Paint();
    }
    view_.paintBox()->update();
}

bool PageViewTyping::NewTextAt(const PressValues& p) {
    CaretModel c;
    c.undoeverychar = Option(kUndoEveryChar);
    if (!StartNewText(doc_, c, p.X, p.Y, -1, 12)) return false;
    // The action must be switched off, not just the model's field, because HandleKey reads reflow
    // from the action again on every key.
    if (auto* a = window_->findChild<QAction*>(kReflow)) a->setChecked(false);
    view_.DelAllPageBits();
    view_.PaintBox1Paint();
    Activate(c);
    return true;
}

bool PageViewTyping::ClickToCaret(const PressValues& p, bool reflow) {
    const auto hit = CaretAtPoint(doc_, p.page, p.X, p.Y);
    // A press beside the text ends typing, even when none was running, so typingEnded can be
    // called then too.
    if (!hit) {
        EndTyping();
        return false;
    }
    return StartAt(hit->first, hit->second, reflow);
}

// Only active_ is cleared; caret_ keeps its page so that RepaintCaretPage still knows which
// picture to draw without the flow limits. Pages count from 1, so cursorpage 0 in the marking
// state stands for no page.
void PageViewTyping::EndTyping() {
    active_ = false;
    blink_.stop();
    view_.marking.cursorpage = 0;
    view_.indrawonlyvisible = false;
    ShowOnlyText(false);
    RepaintCaretPage();
    if (typingEnded) typingEnded();
}

// The view's marking state is a copy, not a reference to caret_. Call this after changing the
// caret, activity or focus and before the page is painted, or the picture is drawn with old flow
// limits.
void PageViewTyping::SyncMarkingState() {
    TextMarkingState& m = view_.marking;
    m.cursorpage = active_ ? caret_.cursorpage : 0;
    m.viewhasfocus = view_.hasFocus();
    m.maxflowx = caret_.maxflowx;
    m.maxflowy = caret_.maxflowy;
    m.maxflowx2 = caret_.maxflowx2;
    m.maxflowy2 = caret_.maxflowy2;
}

// Turns a rectangle in upright page pixels into paint box pixels. The view's and the page's own
// rotation are combined, the rectangle is turned, then moved to where the page lies. No value
// comes back when the caret page is invalid or has no place in the view.
std::optional<QRect> PageViewTyping::ShownRect(const TRect& r) const {
    if (!CaretPageValid(doc_, caret_)) return std::nullopt;
    const QRect shown = view_.lastPageRect(caret_.cursorpage);
    if (shown.isEmpty()) return std::nullopt;
    const int32_t state =
        CombineRotation(doc_.view.viewrotation, doc_.pages[static_cast<size_t>(caret_.cursorpage - 1)].rotate);
    const bool sideways = QuarterTurned(state);
    // The shown size is already turned, while TurnRectForShow wants the upright one. A page shown
    // 800 wide and 600 high after a quarter turn is therefore passed as w = 600, h = 800.
    const int32_t w = sideways ? shown.height() : shown.width(), h = sideways ? shown.width() : shown.height();
    const TRect t = TurnRectForShow(r, w, h, state);
    return QRect(QPoint(t.left, t.top) + shown.topLeft(), QSize(t.right - t.left, t.bottom - t.top));
}

// An empty rectangle stands for every reason not to show a caret: no typing, no record under it,
// no geometry, a negative caretrot or a page without a place in the view. Paint and
// ScrollCursorinView rely on that.
QRect PageViewTyping::caretOnScreen() const {
    if (!typing()) return {};
    const std::optional<int32_t> index = CaretRecord(doc_, caret_);
    if (!index) return {};
    const std::optional<CaretGeometry> g = CaretAt(doc_, *index, caret_.cursorPos);
    if (!g || g->caretrot < 0) return {};
    return ShownRect(g->rect).value_or(QRect());
}

// The cells are computed afresh from the caret model on each call, so the marking follows an edit
// without being stored. It disappears while the view lacks the focus, as the caret does.
std::vector<QRect> PageViewTyping::markingOnScreen() {
    std::vector<QRect> out;
    if (!typing() || !view_.hasFocus()) return out;
    for (const TRect& r : ComputeMarking(doc_, caret_).cells) {
        if (const auto s = ShownRect(r)) out.push_back(*s);
    }
    return out;
}

void PageViewTyping::Paint(QPainter& p) {
    if (!typing()) return;
    DrawMarkingToCanvas(p, markingOnScreen());
    if (blinkOn_ && view_.hasFocus()) p.fillRect(caretOnScreen(), Qt::black);
}

std::optional<QRect> PageViewTyping::RepaintPart() {
    // HandleKey clears this flag before every key, so when it is set the rectangle belongs to the
    // key just handled. No value makes AfterEdit repaint the whole page.
    if (!caret_.indrawonlyvisible) return std::nullopt;
    // The caret run as it is now: text typed at its end lies beyond its rectangle from before.
    if (const std::optional<int32_t> index = CaretRecord(doc_, caret_)) {
        UpdateIndrawOnlyVisible(caret_, RunRectOf(doc_, *index), 0, 0, false);
    }
    // The collected end is the last pixel inside, whereas a TRect ends one past it. From 10 to 20
    // is 11 pixels, so the right edge becomes 21.
    const TRect upright{caret_.visiblestartx, caret_.visiblestarty, caret_.visibleendx + 1, caret_.visibleendy + 1};
    const std::optional<QRect> shown = ShownRect(upright);
    if (!shown || shown->isEmpty()) return std::nullopt;
    // The view wants the part relative to the page. A part at (110, 60) on a page shown at (100,
    // 50) becomes (10, 10).
    return shown->translated(-view_.lastPageRect(caret_.cursorpage).topLeft());
}

// The blink restarts with the caret visible, so it stays solid while keys follow quickly. Callers
// whose edit may reach over several lines leave partial off.
void PageViewTyping::AfterEdit(bool changed, bool partial) {
    blinkOn_ = true;
    blink_.start();
    SyncMarkingState();
    if (changed && CaretPageValid(doc_, caret_)) {
        QElapsedTimer t;
        t.start();
        if (const std::optional<QRect> part = partial ? RepaintPart() : std::nullopt) {
            view_.indrawonlyvisible = true;
            view_.visiblepart = *part;
        }
        view_.updatespecialpage = true;
        view_.updatespecialpagenr = caret_.cursorpage;
        view_.PaintBox1Paint();
        // The limit to a part holds for this one paint only. Left set, it would keep later paints
        // to the old rectangle.
        view_.indrawonlyvisible = false;
        // Typing that repaints slowly: offered once to draw only text while typing.
        if (t.elapsed() > 100 && !Option(kDrawOnlyText) && !askedslow_) {
            // Set before the question is put, so whatever the answer, it comes up only once per
            // run.
            askedslow_ = true;
            const int answer = doc_.services().prompter.askYesNoCancel(doc_.translation.LanguageMessage(180),
                                                                       doc_.translation.LanguageMessage(181));
            if (answer == 1) {
                // Its toggle draws the pages with their text only from now on.
                if (auto* a = window_->findChild<QAction*>(kDrawOnlyText)) a->setChecked(true);
            }
        }
    }
    ScrollCursorinView();
    view_.paintBox()->update();
}

// True means the key is used up; false lets Qt pass it on. Both options are read again first, so a
// change in the menu takes effect with the next key.
bool PageViewTyping::HandleKey(QKeyEvent* e) {
    if (!typing()) return false;
    const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = e->modifiers().testFlag(Qt::ControlModifier);
    caret_.reflow = Option(kReflow);
    caret_.undoeverychar = Option(kUndoEveryChar);
    // One key on an unmarked caret repaints only what it collected; a deleted marking may reach
    // over several lines.
    const bool partial = !caret_.HasMarking();
    caret_.indrawonlyvisible = false;
    if (e->key() == Qt::Key_Escape) {
        EndTyping();
        return true;
    }
    if (ctrl && e->key() == Qt::Key_A) {
        SelectAllText(doc_, caret_);
        AfterEdit(false);
        return true;
    }
    if (ctrl && e->key() == Qt::Key_C) {
        CopyText();
        return true;
    }
    if (ctrl && e->key() == Qt::Key_V) {
        PasteTextFromClipboard();
        return true;
    }
    // Tested before the general Ctrl exit below, so Ctrl with an arrow, Home or Delete still
    // reaches the core, which gets both modifiers.
    if (const std::optional<EditKeyCode> k = EditKeyOf(e->key())) {
        const KeyOutcome out = EditKey(doc_, caret_, *k, shift, ctrl);
        AfterEdit(out.changed, partial);
        return true;
    }
    if (e->key() == Qt::Key_Tab) return true;  // the view keeps Tab
    // Other Ctrl combinations are not text and are left to the rest of the program.
    if (ctrl) return false;
    bool changed = false;
    int typed = 0;
    for (const QChar ch : e->text()) {
        // Codes below 32 are control characters, which some keys deliver as their text; they are
        // not typed.
        if (ch.unicode() < 32) continue;
        ++typed;
        // The results are combined, so an edit by an earlier character still leads to a repaint
        // when a later one changes nothing.
        changed |= TypeChar(doc_, caret_, ch.unicode()).changed;
    }
    // One key event may carry several characters. The collected rectangle is trusted for a single
    // one only, so two or more repaint the whole page.
    if (typed > 0) AfterEdit(changed, partial && typed == 1);
    return typed > 0;
}

void PageViewTyping::CopyText() {
    const std::vector<CopiedParagraph> paragraphs = CopyMarkedText(doc_, caret_);
    // With nothing marked the clipboard keeps what it had.
    if (paragraphs.empty()) return;
    QApplication::clipboard()->setMimeData(CopiedTextMime(paragraphs));
}

void PageViewTyping::CopyDocumentText() {
    TextLines lines;
    LayoutDocumentText(doc_, TextLayoutOptions{}, lines);
    QApplication::clipboard()->setText(QString::fromStdU16String(JoinLines(lines)));
}

void PageViewTyping::ScrollCursorinView() {
    const QRect r = caretOnScreen();
    if (r.isEmpty()) return;
    QScrollBar* vert = view_.vertScrollBar();
    const int height = view_.paintBox()->height();
    int by = 0;
    if (r.top() < 0) by = r.top();
    // QRect::bottom is the last row inside. A caret ending at row 620 in a box 600 high gives 620
    // - 600 + 1 = 21, which brings it to row 599, the last visible one. A caret above the box
    // gives a negative step and scrolls back.
    if (r.bottom() >= height) by = r.bottom() - height + 1;
    if (by == 0) return;
    vert->setValue(vert->value() + by);
    view_.PaintBox1Paint();
}

void PageViewTyping::PasteTextClipActionExecute() {
    if (doc_.pages.count == 0) return;
    EndTyping();
    auto* tool = window_->findChild<QAction*>("TextAusgeben1");
    if (!tool) return;
    tool->trigger();
    // Set only after the trigger: choosing a tool runs onToolsUnchecked, which clears this flag,
    // so setting it earlier would lose the mode at once.
    intextpastemode_ = true;
}

// The flag is cleared on the first call, so one command serves one press. An empty clipboard gives
// an empty string, which differs from no value.
std::optional<std::u16string> PageViewTyping::TakeTextToPaste() {
    if (!intextpastemode_) return std::nullopt;
    intextpastemode_ = false;
    return QApplication::clipboard()->text().toStdU16String();
}

void PageViewTyping::PasteTextFromClipboard() {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    const KeyOutcome out = PasteText(doc_, caret_, text.toStdU16String());
    // Pasted text can span several lines, so the page is repainted whole.
    AfterEdit(out.changed);
}

// Decides by what is selected on the pressed page; selections on other pages are not counted. With
// nothing selected and the Zeiger1Btn tool chosen it starts new text, with exactly one object it
// edits that one, and otherwise it does nothing.
bool PageViewTyping::DoubleClick(QPoint at) {
    const std::optional<PressValues> p = tools_.PressAt(at, Qt::LeftButton, Qt::NoModifier);
    if (!p) return false;
    // A double click on a selected text run types into it with reflow; on a selected picture it
    // edits the picture.
    int32_t selected = -1, count = 0;
    for (size_t i = 0; i < doc_.texte.count; ++i) {
        const ttext& t = doc_.texte[i];
        if (t.page == p->page && t.selected) {
            ++count;
            selected = static_cast<int32_t>(i);
        }
    }
    if (count == 0 && tools_.gestures().tools.checked == "Zeiger1Btn") return NewTextAt(*p);
    if (count != 1) return false;
    if (doc_.texte[static_cast<size_t>(selected)].objtyp == kObjPicture) {
        if (!editPicture) return false;
        editPicture(selected);
        return true;
    }
    if (doc_.texte[static_cast<size_t>(selected)].objtyp != kObjText) return false;
    // The run is typed into, no longer selected: its frame and highlight go with the selection,
    // or they would stand over the old extent while the text grows.
    doc_.texte[static_cast<size_t>(selected)].selected = false;
    // The flag must be cleared first, since the frame is worked out from the selection; the
    // repaint then removes the highlight from the page.
    tools_.gestures().RefreshSelectionRect();
    tools_.RepaintPage(p->page);
    if (auto* a = window_->findChild<QAction*>(kReflow)) a->setChecked(true);
    return ClickToCaret(*p, true);
}

// Sees the events of every object in the program, so each branch first checks that the event
// concerns the view.
bool PageViewTyping::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == view_.paintBox() && type == QEvent::MouseButtonDblClick) {
        DoubleClick(static_cast<QMouseEvent*>(event)->pos());
        // The double click is passed on even when it started typing, so the paint box's other
        // handlers still receive it.
        return false;
    }
    // Checking the focus widget leaves keys typed into dialogs, number boxes and other fields
    // alone.
    if (!typing() || QApplication::focusWidget() != &view_) return false;
    if (type == QEvent::ShortcutOverride) {
        // The keys of typing reach the view before any window shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary KeyPress instead of
        // firing a shortcut. Escape and Tab come in through their text, which is a control
        // character and so not empty. Keep this in step with the keys HandleKey takes.
        if (EditKeyOf(key->key()) || (!ctrl && !key->text().isEmpty()) ||
            (ctrl && (key->key() == Qt::Key_A || key->key() == Qt::Key_C || key->key() == Qt::Key_V))) {
            key->accept();
            return true;
        }
        return false;
    }
    // Qt can send one key press to several objects in turn, such as the window before the focus
    // widget. Taking only the one addressed to the view types each character once.
    if (type == QEvent::KeyPress && watched == &view_) return HandleKey(static_cast<QKeyEvent*>(event));
    return false;
}

}  // namespace halvora
