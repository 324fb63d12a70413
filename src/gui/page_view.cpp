// The continuous page view's repaint, scrolling and wheel.
#include "gui/page_view.h"

#include "gui/page_frame.h"
#include "gui/rulers.h"

#include "model/document_state.h"
#include "model/modified_state.h"
#include "render/page_painter.h"

#include <QGridLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Pixels per arrow key or wheel notch; the next value is for the page keys. Both also serve as the
// bars' own steps.
constexpr int32_t kScrollStep = 20;
constexpr int32_t kScrollPage = 120;
// A page is held whole unless both sides reach this and one and a half window widths.
constexpr int32_t kLargePageSide = 2000;
// Interpretations that ask to be painted again are honoured this often.
constexpr int kMaxPaintCalls = 4;

// Gives 0, which is no page, for NaN and infinity. Halves go to the even number, so 2.5 becomes 2
// and 3.5 becomes 4. The clamp keeps the cast within int32_t.
int32_t RoundedPage(double pageed) {
    if (!std::isfinite(pageed)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(pageed), -1e9, 1e9));
}

// Where the window (sx, sy, pw, ph) of an upright w x h picture lies once turned to state.
QPoint TurnedOrigin(const QRect& window, int32_t w, int32_t h, int32_t state) {
    // State 2 is a quarter turn clockwise, 1 a quarter turn counterclockwise and 3 a half turn.
    // For a 100 x 200 picture with the window (10, 20, 30, 40), right is 40 and bottom 60, so the
    // corner goes to (140, 10), (20, 60) and (60, 140) in that order.
    const int32_t right = window.x() + window.width(), bottom = window.y() + window.height();
    switch (state) {
        case 2: return {h - bottom, window.x()};
        case 1: return {window.y(), w - right};
        case 3: return {w - right, h - bottom};
        default: return window.topLeft();
    }
}

// The caret, a 2-pixel line at a place of the upright w x h picture, on the page shown turned to
// state with its corner at (x, y) of the paint box.
QRect CaretOnScreen(const CaretPlace& c, int32_t w, int32_t h, int32_t state, int32_t x, int32_t y) {
    // At least one pixel high, so a caret without height still shows. On a page turned sideways
    // the 2 x 10 line becomes 10 x 2.
    const QRect upright(c.x, c.y, 2, std::max(1, c.height));
    const QSize size = IsTurnedSideways(state) ? upright.size().transposed() : upright.size();
    return QRect(TurnedOrigin(upright, w, h, state) + QPoint(x, y), size);
}

// The cache holds the picture of the whole page.
bool WholeCache(const PageCache& cache) {
    // Areas are compared, not sides, because the cached image is already turned while the logical
    // size is upright: a 100 x 200 page may be held as 200 x 100. The products are 64-bit, as
    // large pages would overflow 32 bits.
    return cache.bit.logicalwidth != 0 && int64_t{cache.bit.image.width()} * cache.bit.image.height() ==
                                               int64_t{cache.bit.logicalwidth} * cache.bit.logicalheight;
}

}  // namespace

QColor ViewBackground() { return QColor(0xAB, 0xAB, 0xAB); }

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the widget before painting, so paintEvent has to cover it entirely, with
    // the picture or the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void PaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_ && !picture_->isNull()) {
        p.drawImage(0, 0, *picture_);
    } else {
        p.fillRect(rect(), ViewBackground());
    }
    // Drawn on the widget only, so it leaves no trace in the picture and has to be drawn again at
    // each paint.
    if (paintOver) paintOver(p);
    // Ended before the callback, so that onPainted runs without an active painter on this widget.
    p.end();
    if (onPainted) onPainted();
}

PageView::PageView(DocumentState& doc, ViewHost& host, QWidget* parent) : QWidget(parent), doc_(doc), host_(host) {
    setObjectName("ScrollBox1");
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    box_ = new PaintBox(this);
    box_->setObjectName("PaintBox1");
    // The box keeps a pointer to this member, so later repaints reach it without being passed on
    // again.
    box_->setPicture(&paintbit_.image);
    box_->onPainted = [this] {
        // Reports once only: firstPainted_ is set by RenderPage after a successful page, and
        // firstShown_ blocks the later paints.
        if (!firstPainted_ || firstShown_) return;
        firstShown_ = true;
        if (onFirstPagePainted) onFirstPagePainted();
    };
    horz_ = new QScrollBar(Qt::Horizontal, this);
    horz_->setObjectName("HorzScrollBar");
    vert_ = new QScrollBar(Qt::Vertical, this);
    vert_->setObjectName("VertScrollbar");
    for (QScrollBar* bar : {horz_, vert_}) {
        bar->setSingleStep(kScrollStep);
        bar->setPageStep(kScrollPage);
        bar->setFocusPolicy(Qt::NoFocus);
        connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollBarChanged(); });
    }
    tRuler_ = new Ruler(Qt::Horizontal, this);
    lRuler_ = new Ruler(Qt::Vertical, this);
    corner_ = new QWidget(this);
    corner_->setFixedSize(lRuler_->minimumWidth(), tRuler_->minimumHeight());
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(corner_, 0, 0);
    grid->addWidget(tRuler_, 0, 1);
    grid->addWidget(lRuler_, 1, 0);
    grid->addWidget(box_, 1, 1);
    grid->addWidget(vert_, 1, 2);
    grid->addWidget(horz_, 2, 1);
    setRulersVisible(false);
    // The mouse position shows on the rulers.
    box_->setMouseTracking(true);
    // The mouse moves go to the box, not to this view, so eventFilter picks them up for the
    // rulers.
    box_->installEventFilter(this);
}

void PageView::setRulersVisible(bool visible) {
    for (QWidget* w : {static_cast<QWidget*>(tRuler_), static_cast<QWidget*>(lRuler_), corner_}) w->setVisible(visible);
}

// Asks for visibility relative to this view, so the answer is right even while the window itself
// is not shown yet.
bool PageView::rulersVisible() const { return tRuler_->isVisibleTo(this); }

void PageView::setRulerUnits(bool metric) {
    metricRulers_ = metric;
    RepaintRulers();
}

void PageView::RepaintRulers() {
    if (!rulersVisible()) return;
    // The rulers count from the current page's top-left corner; without a page from (5, 5).
    QPoint origin(5 - horz_->value(), 5 - vert_->value());
    const int32_t n = RoundedPage(doc_.view.pageed);
    if (n >= 1 && static_cast<size_t>(n) <= caches_.size()) {
        const PageCache& c = caches_[static_cast<size_t>(n - 1)];
        origin = QPoint(c.lastpaintx, c.lastpainty);
    }
    const QPoint boxAt = box_->pos();
    // The scale starts at the page position under the ruler's first pixel. With box and ruler
    // aligned, a page corner at 5 gives -5, and one scrolled off to -100 gives 100.
    tRuler_->setScale(-(origin.x() + boxAt.x() - tRuler_->x()), metricRulers_, dpi(), doc_.view.zoomed);
    lRuler_->setScale(-(origin.y() + boxAt.y() - lRuler_->y()), metricRulers_, dpi(), doc_.view.zoomed);
}

bool PageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::MouseMove && rulersVisible()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        tRuler_->setMarker(at.x() + box_->x() - tRuler_->x());
        lRuler_->setMarker(at.y() + box_->y() - lRuler_->y());
    }
    // The event is only watched and still reaches the box.
    return QWidget::eventFilter(watched, event);
}

double PageView::dpi() const {
    const int d = box_->logicalDpiX();
    return d > 0 ? d : 96;
}

ViewScale PageView::scale() const { return MakeViewScale(doc_.view.zoomed, dpi()); }

ScrollRanges PageView::CalcScrollRange() {
    const ScrollRanges r = halvora::CalcScrollRange(std::span<TPageRec>(doc_.pages.begin(), doc_.pages.end()),
                                                    doc_.view.viewrotation, scale(), box_->width(), box_->height());
    // A smaller maximum can pull the bar's value down and emit valueChanged, which would lead
    // through ScrollBarChanged back into PaintBox1Paint, the caller of this method.
    QuietScrollBars quiet(*this);
    horz_->setMaximum(r.horzMax);
    vert_->setMaximum(r.vertMax);
    return r;
}

// Empties the pictures but keeps the entries with their last positions. The next repaint then has
// to render the visible pages again.
void PageView::DelAllPageBits() {
    for (PageCache& c : caches_) c.bit = TBitmapPart{};
    if (onPageBitsDropped) onPageBitsDropped();
}

// The place in paint box pixels where the page was last drawn, frame excluded. It is empty for an
// unknown page and for one without a cached picture, such as one scrolled out of sight.
QRect PageView::lastPageRect(int32_t n) const {
    if (n < 1 || static_cast<size_t>(n) > caches_.size()) return {};
    const PageCache& c = caches_[static_cast<size_t>(n - 1)];
    if (c.bit.logicalwidth == 0) return {};
    return QRect(c.lastpaintx, c.lastpainty, c.shownwidth, c.shownheight);
}

bool PageView::IsLargePage(int32_t w, int32_t h) const {
    const int32_t W = window() ? window()->width() : width();
    // Both sides are measured against the window's width. With a window 1600 wide the limit is
    // 2400, so 2500 x 2500 is large but 2100 x 3000 is not.
    const int64_t wide = (3 * int64_t{W}) / 2;
    return w >= kLargePageSide && h >= kLargePageSide && w >= wide && h >= wide;
}

// Only whole pages are reused, so the cached picture starts at the page's corner.
void PageView::PutBack(const PageCache& cache, int32_t x, int32_t y) {
    QPainter p(&paintbit_.image);
    p.drawImage(x, y, cache.bit.image);
    DrawPageFrame(p, x, y, cache.shownwidth, cache.shownheight, ViewBackground());
}

// Renders one page, turns it for the screen, draws it into paintbit_ and keeps it in the page's
// cache. caches_ must already have an entry for n, which PaintBox1Paint sees to.
void PageView::RenderPage(int32_t n, TPageRec& rec, int32_t state, int32_t x, int32_t y) {
    PageCache& cache = caches_[static_cast<size_t>(n - 1)];
    // Cleared before painting and set again below if the page was not painted, so a failed page is
    // tried anew at the next repaint.
    rec.needsrepaint = false;
    PaintPageArgs args;
    args.page = n;
    args.zoom = doc_.view.zoomed;
    args.dpi = dpi();
    const TPageBox box = PageBoxOf(rec);
    // Page units are 1/72 inch. At 96 dpi and 150 % the factor is 2, so a page 595 units wide
    // takes about 1190 pixels.
    const double s = args.dpi / 72.0 * args.zoom / 100.0;
    const int32_t w = PagePixels(box.x2 - box.x1, s), h = PagePixels(box.y2 - box.y1, s);
    if (IsLargePage(w, h)) args.window = PlaceLargePageWindow(w, h, box_->width(), box_->height(), x, y, state);
    // Visible-part mode paints only that part into the page's cached picture; without a whole
    // cached picture of this size and turn, the whole page is painted.
    const bool part = indrawonlyvisible && n == updatespecialpagenr && !args.window && WholeCache(cache) &&
                      cache.lastrotation == state && cache.bit.logicalwidth == w && cache.bit.logicalheight == h;
    if (part) {
        args.visible = visiblepart;
        args.rotation = state;
    }
    TextMarkingResult pagemarks;
    args.marking = &marking;
    args.marked = &pagemarks;

    TBitmapPart bit;
    PaintPageResult result;
    // Paints again into the same picture while the interpretation asks for it. After the last
    // round the result is used as it is, so a page that keeps asking cannot hang the view.
    for (int k = 0; k < kMaxPaintCalls; ++k) {
        result = PaintPage(doc_, host_, args, bit);
        if (!result.paintagain) break;
    }
    ++rendered_;
    cache.lastrotation = state;
    cache.lastpaintx = x;
    cache.lastpainty = y;
    rec.needsrepaint = !result.painted;
    if (bit.image.isNull()) {
        cache.bit = TBitmapPart{};
        return;
    }
    // Taken from the upright picture and therefore before the turn below, which swaps the sides
    // for sideways states.
    const QRect window(bit.startx, bit.starty, bit.width(), bit.height());
    const QPoint at = TurnedOrigin(window, bit.logicalwidth, bit.logicalheight, state);
    bit.image = TurnForOutput(bit.image, state);
    if (part) {
        {
            // The inner block ends this painter before PutBack draws from the same image. Source
            // mode replaces the old pixels instead of blending the new ones over them.
            QPainter p(&cache.bit.image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(at, bit.image);
        }
        PutBack(cache, x, y);
    } else {
        const bool sideways = IsTurnedSideways(state);
        // The shown size is the page as turned, while the logical size stays upright. Frames and
        // lastPageRect use the shown one.
        cache.shownwidth = sideways ? bit.logicalheight : bit.logicalwidth;
        cache.shownheight = sideways ? bit.logicalwidth : bit.logicalheight;
        {
            QPainter p(&paintbit_.image);
            p.drawImage(x + at.x(), y + at.y(), bit.image);
            DrawPageFrame(p, x, y, cache.shownwidth, cache.shownheight, ViewBackground());
        }
        // From here on bit is moved from, which is why the caret below takes its sizes from the
        // cache.
        cache.bit = std::move(bit);
    }
    if (result.painted) firstPainted_ = true;
    if (pagemarks.caret) {
        caret_ = CaretOnScreen(*pagemarks.caret, cache.bit.logicalwidth, cache.bit.logicalheight, state, x, y);
        // The caret goes into paintbit_ only, so the cached page stays without it.
        QPainter p(&paintbit_.image);
        p.fillRect(caret_, Qt::black);
    }
    // Replaced only when this page yielded something, so that another visible page without marks
    // does not wipe out the marks found before.
    if (!pagemarks.textmark.empty() || pagemarks.caret || pagemarks.lastpaintwashilight) marked = std::move(pagemarks);
}

// Rebuilds the view's picture: sets the scroll ranges, walks down the pages from the scroll
// position, reuses or renders the visible ones, and then lets the current page, the rulers and the
// callbacks follow.
void PageView::PaintBox1Paint() {
    const int32_t current = RoundedPage(doc_.view.pageed);
    const int32_t special = updatespecialpage ? updatespecialpagenr : current;
    // A request for a special page counts for one repaint, even one that ends early in the next
    // line.
    updatespecialpage = false;
    if (doc_.flags.isinclosemode) return;

    CalcScrollRange();
    const int32_t pw = std::max(1, box_->width()), ph = std::max(1, box_->height());
    if (paintbit_.width() != pw || paintbit_.height() != ph) paintbit_.Allocate(pw, ph);
    paintbit_.image.fill(ViewBackground());

    const size_t count = doc_.pages.count;
    // Must come before the loop, as RenderPage indexes this list. Entries belong to positions, not
    // to page records.
    caches_.resize(count);
    const ViewScale vs = scale();
    const int32_t rotation = doc_.view.viewrotation;
    bool currentVisible = false;
    int32_t firstVisible = 0;
    // Row of the page slot's upper edge relative to the box. It is 64-bit because the heights of
    // many pages add up.
    int64_t top = -int64_t{vert_->value()};
    for (size_t i = 0; i < count; ++i) {
        const auto n = static_cast<int32_t>(i + 1);
        TPageRec& rec = doc_.pages[i];
        const int32_t state = CombinedRotation(rotation, rec.rotate);
        const int64_t bottom = top + PageSlot(rec, rotation, vs);
        PageCache& cache = caches_[i];
        if (bottom >= 0 && top <= ph) {
            if (n == current) currentVisible = true;
            if (firstVisible == 0) firstVisible = n;
            const int32_t x = PageLeftEdge(rec, rotation, vs, horz_->maximum(), horz_->value(), pw);
            const auto y = static_cast<int32_t>(top + 5);
            // Neither zoom nor turn is compared here, so code that changes them has to drop the
            // pictures first, as DoLupe does with DelAllPageBits. Except while scrolling, the
            // special page, by default the current one, is rendered anew.
            if (WholeCache(cache) && (paintforscrollonly || n != special) && !rec.needsrepaint) {
                cache.lastpaintx = x;
                cache.lastpainty = y;
                PutBack(cache, x, y);
            } else {
                RenderPage(n, doc_.pages[i], state, x, y);
            }
        } else if (cache.bit.logicalwidth != 0 || !cache.bit.image.isNull()) {
            // Pages out of sight give up their pictures, so memory depends on what is visible and
            // not on the length of the document.
            cache.bit = TBitmapPart{};
        }
        top = bottom;
    }
    // When the current page has been scrolled out of sight, the topmost visible page takes its
    // place.
    if (!currentVisible && firstVisible != 0) {
        doc_.view.pageed = firstVisible;
        if (onPageFollowed) onPageFollowed();
    }
    // With the flag set, the pictures are brought up to date without scheduling a paint of the
    // box. It too holds for one repaint.
    if (!onlyforcorrectobjects) box_->update();
    onlyforcorrectobjects = false;
    const int32_t now = RoundedPage(doc_.view.pageed);
    // Set after the loop because pageed may have just changed. A number outside the document
    // leaves apage as it was.
    if (now >= 1 && static_cast<size_t>(now) <= count) doc_.apage = &doc_.pages[static_cast<size_t>(now - 1)];
    // Comes after the loop, since the rulers use the positions stored there.
    RepaintRulers();
    if (afterRepaint) afterRepaint();
}

void PageView::SetScrollposToPage() {
    const int32_t n = RoundedPage(doc_.view.pageed);
    // The ranges must be current first, because setValue clamps to the bar's maximum. The repaint
    // follows from the bar's signal, and only if its value changes.
    CalcScrollRange();
    const int32_t pos = ScrollPosOfPage(std::span<const TPageRec>(doc_.pages.begin(), doc_.pages.end()), n,
                                        doc_.view.viewrotation, scale());
    vert_->setValue(pos);
}

void PageView::ChangePageWithClick(int32_t clicky) {
    const int32_t n = PageAtRow(std::span<const TPageRec>(doc_.pages.begin(), doc_.pages.end()), clicky,
                                vert_->value(), doc_.view.viewrotation, scale());
    // Zero means that there is no page at this row; the current page then stays.
    if (n == 0) return;
    doc_.view.pageed = n;
    if (onPageFollowed) onPageFollowed();
}

void PageView::DoLupe(int32_t originalx, int32_t originaly, Qt::MouseButton button, bool acceptctrl,
                      Qt::KeyboardModifiers modifiers) {
    // The clicked point in scrolled coordinates, which is scaled below and brought to the middle
    // of the box. At zoom 100, a click at 200 with the bar at 300 gives 500; at zoom 150 that is
    // 750, and in a box 800 wide the bar goes to 350.
    const int64_t ox = int64_t{originalx} + horz_->value(), oy = int64_t{originaly} + vert_->value();
    const double z0 = doc_.view.zoomed;
    double z1 = z0;
    // The left button zooms in, the others zoom out, and Ctrl turns left into out. acceptctrl
    // switches that off for Ctrl+wheel, where the key is held in both directions.
    if (button != Qt::LeftButton || ((modifiers & Qt::ControlModifier) && !acceptctrl)) {
        z1 = z0 / 1.5;
    } else {
        z1 = z0 * 1.5;
    }
    // The zoom box holds whole percent: a value written to it is rounded.
    z1 = std::clamp(std::nearbyint(z1), 1.0, kMaxZoom);
    doc_.view.zoomed = z1;
    if (onZoomChanged) onZoomChanged();
    const auto nx = static_cast<int32_t>(std::nearbyint(z1 * static_cast<double>(ox) / z0));
    const auto ny = static_cast<int32_t>(std::nearbyint(z1 * static_cast<double>(oy) / z0));
    // These pictures were made for the old zoom, which the reuse test in PaintBox1Paint would not
    // notice.
    DelAllPageBits();
    DeHighlightAll(doc_);
    CalcScrollRange();
    {
        // Both bars move without a repaint of their own, so the one below draws the final position
        // once.
        QuietScrollBars quiet(*this);
        horz_->setValue(nx - box_->width() / 2);
        vert_->setValue(ny - box_->height() / 2);
    }
    PaintBox1Paint();
}

void PageView::ScrollBarChanged() {
    if (donotactualbarposnow) return;
    // Lets the current page come from its cache as well, which spares a rendering at each scroll
    // step.
    paintforscrollonly = true;
    PaintBox1Paint();
    paintforscrollonly = false;
}

void PageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PaintBox1Paint();
}

void PageView::WheelNotch(bool up, Qt::KeyboardModifiers modifiers, QPoint pos) {
    if (modifiers & Qt::ControlModifier) {
        // The position is given in this view's coordinates, and visible rulers shift the box
        // within it.
        const QPoint at = box_->mapFrom(this, pos);
        DoLupe(at.x(), at.y(), up ? Qt::LeftButton : Qt::RightButton, true, modifiers);
        return;
    }
    QScrollBar* bar = (modifiers & Qt::ShiftModifier) ? horz_ : vert_;
    if (up && bar->value() > 0) bar->setValue(bar->value() - kScrollStep);
    if (!up && bar->value() < bar->maximum()) bar->setValue(bar->value() + kScrollStep);
}

void PageView::wheelEvent(QWheelEvent* event) {
    // Some platforms turn Shift+wheel into a sideways wheel: either axis counts.
    const QPoint delta = event->angleDelta();
    const int d = delta.y() != 0 ? delta.y() : delta.x();
    if (d == 0) return;
    // A usual wheel notch is 120 units, so 240 counts as two. Finer devices sending, say, 15 still
    // move one step per event.
    const int notches = std::max(1, std::abs(d) / 120);
    for (int i = 0; i < notches; ++i) WheelNotch(d > 0, event->modifiers(), event->position().toPoint());
    event->accept();
}

void PageView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // No check at the ends is needed in these cases, since setValue clamps to the bar's range.
        case Qt::Key_Up: vert_->setValue(vert_->value() - kScrollStep); break;
        case Qt::Key_Down: vert_->setValue(vert_->value() + kScrollStep); break;
        case Qt::Key_Left: horz_->setValue(horz_->value() - kScrollStep); break;
        case Qt::Key_Right: horz_->setValue(horz_->value() + kScrollStep); break;
        case Qt::Key_PageUp: vert_->setValue(vert_->value() - kScrollPage); break;
        case Qt::Key_PageDown: vert_->setValue(vert_->value() + kScrollPage); break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: break;  // kept for typing into text objects, never passed up
        // Returns without accept(), leaving the base class to pass other keys on to the parent.
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void PageView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PageView::dropEvent(QDropEvent* event) {
    std::vector<std::string> files;
    // Other URLs are skipped, and a drop without a local file calls nothing. encodeName gives the
    // paths in the file system's encoding.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    event->acceptProposedAction();
    if (!files.empty() && onFilesDropped) onFilesDropped(files);
}

// Tab belongs to the view (typing into text objects), not to the focus chain.
bool PageView::focusNextPrevChild(bool) { return false; }

}  // namespace halvora
