// The page view's mouse and keys handed to the gestures, and the window services they call.
#include "gui/page_view_tools.h"

#include "edit/gestures/pointer_position.h"
#include "edit/gestures/press_mapping.h"
#include "pdf/content/content_splice.h"
#include "gui/cursors.h"
#include "gui/gui_services.h"
#include "gui/page_layout.h"
#include "gui/page_view.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"
#include "render/view_host.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

#include <cmath>

namespace halvora {

namespace {

// Turns mouse and key events of the page view into calls on the gestures, and carries out what the
// gestures ask of the window. An event filter catches the input, refreshes the tool model from the
// buttons and actions, and converts pointer positions to pixels of the unturned current page. In
// return the gestures use the methods further down to repaint, scroll, zoom and change pages.
// Positions depend on where the view last drew the page, and the page under the pointer must
// become current before a position is converted.
ToolGroup GroupOf(ToolFamily f) {
    switch (f) {
        case ToolFamily::Comment: return ToolGroup::Kommentar;
        case ToolFamily::Text: return ToolGroup::TextAdd;
        case ToolFamily::TextBlock: return ToolGroup::Textblock;
        case ToolFamily::Picture: return ToolGroup::NewPic;
        case ToolFamily::Graphics: return ToolGroup::Grafik;
        case ToolFamily::Stamp: return ToolGroup::Stamps;
        default: return ToolGroup::Zeiger;
    }
}

// An action the window does not have counts as unchecked.
bool ActionChecked(const QWidget* window, const char* name) {
    const auto* a = window->findChild<QAction*>(name);
    return a && a->isChecked();
}

}  // namespace

PageViewTools::PageViewTools(DocumentState& doc, PageView& view, ToolSelection& tools, ViewHost& host, QWidget* window)
    : QObject(window), doc_(doc), view_(view), tools_(tools), host_(host), window_(window), gestures_(doc, *this), commit_(doc, this) {
    // Two objects are watched because the mouse events arrive at the paint box and the keys at the
    // view.
    view_.paintBox()->installEventFilter(this);
    view_.installEventFilter(this);
    view_.paintBox()->paintOver = [this](QPainter& p) { PaintMarks(p); };
    tools_.onToolsUnchecked = [this] { gestures_.ToolPicked(); };
    gestures_.routines.CommitAnnotationEdit = [this] { commit_.CommitPending(); };
    // The page number is ignored: a committed change drops the bitmaps of all pages.
    commit_.repaintPage = [this](int32_t) { ContentChanged(); };
    RefreshToolModel();
}

// Rebuilds the whole model from the widgets before input is handed on, so a tool switched by any
// route counts from the next event. Each part is cleared first, leaving nothing of the previous
// tool.
void PageViewTools::RefreshToolModel() {
    ToolModel& m = gestures_.tools;
    const QAction* checked = tools_.group() ? tools_.group()->checkedAction() : nullptr;
    m.checked = checked ? checked->objectName().toStdString() : std::string();
    m.groups.fill(false);
    // Starts at 1, so the family with value 0 never marks a group.
    for (int f = 1; f < kToolFamilies; ++f) {
        if (tools_.state().raised(static_cast<ToolFamily>(f))) m.groups[static_cast<size_t>(GroupOf(static_cast<ToolFamily>(f)))] = true;
    }
    m.subtool.clear();
    for (const ShapeButtonSpec& spec : ShapeButtons()) {
        if (const QToolButton* b = tools_.shapeButton(spec.name); b && b->isChecked()) m.subtool = std::string(spec.name);
    }
    m.fixFormFieldPosition = ActionChecked(window_, "FixFormFieldPosition");
    m.addStampToAllPages = ActionChecked(window_, "AddStampToAllPagesCheck");
    m.useFormGrid = ActionChecked(window_, "UseFormGridCheck");
}

// Gives the press in pixels of the unturned current page, along with the zoom, resolution and
// rotation it was measured at. There is no value when that page has no drawn rectangle.
std::optional<PressValues> PageViewTools::PressAt(QPoint at, Qt::MouseButton button,
                                                  Qt::KeyboardModifiers mods) const {
    const int32_t n = CurrentPageNumber(doc_);
    const QRect shown = view_.lastPageRect(n);
    if (shown.isEmpty()) return std::nullopt;
    const TPageRec& rec = doc_.pages[static_cast<size_t>(n - 1)];
    PressValues p;
    p.origX = at.x();
    p.origY = at.y();
    p.page = n;
    p.r = CombineRotation(doc_.view.viewrotation, rec.rotate);
    // W and H belong to the unturned page, so a page shown 400 by 600 after a quarter turn gets W
    // = 600 and H = 400.
    const bool sideways = QuarterTurned(p.r);
    p.W = sideways ? shown.height() : shown.width();
    p.H = sideways ? shown.width() : shown.height();
    const PixelPoint px = UnrotatePress(p.r, p.W, p.H, at.x() - shown.left(), at.y() - shown.top());
    p.X = px.x;
    p.Y = px.y;
    // Fractions of the resolution are cut off: 96.7 becomes 96.
    p.s = static_cast<int32_t>(view_.dpi());
    p.z = doc_.view.zoomed;
    p.button = button;
    p.mods = mods;
    return p;
}

// The way back from PressAt: a pixel of unturned page n becomes a point of the paint box. It must
// keep to the same rotation cases as PageToBox.
std::optional<QPoint> PageViewTools::BoxPointOf(int32_t n, int32_t x, int32_t y) const {
    const QRect shown = view_.lastPageRect(n);
    if (shown.isEmpty()) return std::nullopt;
    const int32_t r = CombineRotation(doc_.view.viewrotation, doc_.pages[static_cast<size_t>(n - 1)].rotate);
    const bool sideways = QuarterTurned(r);
    const int32_t W = sideways ? shown.height() : shown.width(), H = sideways ? shown.width() : shown.height();
    QPoint local(x, y);
    switch (r) {
        // With W = 200, page pixel (10, 20) becomes (20, 189) within the shown page.
        case 1: local = QPoint(y, W - 1 - x); break;
        case 2: local = QPoint(H - 1 - y, x); break;
        case 3: local = QPoint(W - 1 - x, H - 1 - y); break;
        default: break;
    }
    return local + shown.topLeft();
}

bool PageViewTools::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == view_.paintBox()) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick) {
            MouseEvent(static_cast<QMouseEvent*>(event), type);
            // Moves are left out, so afterInput runs for presses, releases and double clicks.
            if (type != QEvent::MouseMove && afterInput) afterInput();
        }
        // Mouse events are watched but not swallowed; the paint box still gets them.
        return false;
    }
    if (watched == &view_ && type == QEvent::ShortcutOverride) {
        // The view's own keys reach it even where a window action has the same shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt send the key as a normal KeyPress, which the branch
        // below then handles, instead of firing the shortcut.
        if (PageGestures::IsViewKey(key->key(), key->modifiers())) {
            key->accept();
            return true;
        }
    }
    if (watched == &view_ && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        RefreshToolModel();
        // A key the gestures do not take falls through to the view's own key handling.
        if (gestures_.KeyDown(key->key(), key->modifiers())) {
            key->accept();
            if (afterInput) afterInput();
            return true;
        }
    }
    return false;
}

void PageViewTools::MouseEvent(QMouseEvent* e, QEvent::Type type) {
    if (doc_.pages.count == 0) return;
    RefreshToolModel();
    const QPoint at = e->position().toPoint();
    if (type == QEvent::MouseButtonDblClick) {
        // Qt sends the double click in place of the second press, so MouseDown does not run for
        // it; the release that follows still reaches MouseUp.
        gestures_.DoubleClick();
        return;
    }
    // Without a drag the page under the pointer becomes the current page.
    if (type != QEvent::MouseButtonRelease && !gestures_.GestureUnderWay()) view_.ChangePageWithClick(at.y());
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : e->button();
    // Must come after the page change above, since PressAt measures on the current page. While a
    // gesture is under way that change is skipped, so crossing into another page does not switch
    // pages here.
    const std::optional<PressValues> p = PressAt(at, button, e->modifiers());
    if (type == QEvent::MouseButtonPress) {
        view_.setFocus();
        if (p) gestures_.MouseDown(*p);
    } else if (type == QEvent::MouseMove) {
        if (p) {
            const LengthUnit unit =
                InterfaceLengthUnit(doc_.translation.TranslationLanguage, doc_.program.options.LanguageEnglish2);
            host_.SetStatusText(1, PointerPositionText(p->X, p->Y, p->z, p->s, unit));
        }
        if (e->buttons().testFlag(Qt::LeftButton) && !gestures_.tools.Is("HandBtn")) AutoScroll(at);
        if (p) gestures_.MouseMove(*p);
    } else {
        // A release is passed on even without a page position, with default values, so the
        // gestures still learn that the button is up.
        PressValues none;
        gestures_.MouseUp(p ? *p : none);
    }
    host_.SetStatusText(0, QString::fromStdString(gestures_.state.angletext).toStdU16String());
}

void PageViewTools::AutoScroll(QPoint at) {
    // A drag held within 10 pixels of the view's edge scrolls it by 20 pixels per movement.
    const auto step = [](int32_t pos, int32_t length) { return pos >= 0 && pos <= 10 ? -20 : pos >= length - 10 && pos <= length ? 20 : 0; };
    const QSize size = view_.paintBox()->size();
    // For a width of 800, position 5 gives -20, 795 gives 20, and both 400 and 810 give 0: a
    // pointer outside the box does not scroll. The scroll bar itself holds the value within its
    // range.
    if (const int32_t dx = step(at.x(), size.width())) view_.horzScrollBar()->setValue(view_.horzScrollBar()->value() + dx);
    if (const int32_t dy = step(at.y(), size.height())) view_.vertScrollBar()->setValue(view_.vertScrollBar()->value() + dy);
}

// Draws the marks anew over the existing picture, without composing the pages again.
void PageViewTools::Repaint() { view_.paintBox()->update(); }

void PageViewTools::ContentChanged() {
    // Without this the repaint would put the old bitmaps back from the cache.
    view_.DelAllPageBits();
    view_.PaintBox1Paint();
}

void PageViewTools::RepaintPage(int32_t n) {
    // The flag has to be set again for each call, because the repaint clears it.
    view_.updatespecialpage = true;
    view_.updatespecialpagenr = n;
    view_.PaintBox1Paint();
    view_.paintBox()->update();
}

void PageViewTools::SetCursorCode(int32_t code) {
    // Spares setting the same cursor again on each mouse move.
    if (code == cursor_) return;
    cursor_ = code;
    view_.paintBox()->setCursor(ProgramCursor(code));
}

void PageViewTools::ChangePageWithClick(int32_t y) { view_.ChangePageWithClick(y); }

TextMarkingState& PageViewTools::Marking() { return view_.marking; }
bool PageViewTools::HasKeyboardFocus() const { return view_.hasFocus(); }

void PageViewTools::SetPageNumber(int32_t n) {
    doc_.view.pageed = n;
    // A number outside the document is still stored in pageed, but apage then keeps its previous
    // page. The listener is told in either case.
    if (n >= 1 && static_cast<uint32_t>(n) <= doc_.pages.count) doc_.apage = &doc_.pages[static_cast<size_t>(n - 1)];
    if (view_.onPageFollowed) view_.onPageFollowed();
}

void PageViewTools::ScrollToPage() { view_.SetScrollposToPage(); }
int32_t PageViewTools::ScrollX() const { return view_.horzScrollBar()->value(); }
int32_t PageViewTools::ScrollY() const { return view_.vertScrollBar()->value(); }

void PageViewTools::SetScroll(int32_t x, int32_t y) {
    view_.horzScrollBar()->setValue(x);
    view_.vertScrollBar()->setValue(y);
}

void PageViewTools::Zoom(int32_t x, int32_t y, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    // Ctrl is not accepted here, so holding it zooms out even with the left button.
    view_.DoLupe(x, y, button, false, mods);
}

std::optional<int32_t> PageViewTools::PageTopRow(int32_t n) const {
    const QRect r = view_.lastPageRect(n);
    if (r.isEmpty()) return std::nullopt;
    return r.top();
}

int32_t PageViewTools::AskYesNoCancel(std::u16string_view text, std::u16string_view caption) {
    const int answer = doc_.services().prompter.askYesNoCancel(text, caption);
    return answer;
}

// Packs the colour with red in the lowest byte, as MarkLineHilight expects it: red 255, green 128,
// blue 0 gives 0x0080FF. A point outside the picture gives 0, the same as black. The marks are not
// in this picture, so they do not affect the result.
uint32_t PageViewTools::PixelAt(int32_t x, int32_t y) {
    const QImage& picture = view_.picture();
    if (!picture.valid(x, y)) return 0;
    const QRgb c = picture.pixel(x, y);
    return static_cast<uint32_t>(qRed(c)) | static_cast<uint32_t>(qGreen(c)) << 8 | static_cast<uint32_t>(qBlue(c)) << 16;
}

}  // namespace halvora
