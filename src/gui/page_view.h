// The continuous page view: a paint box showing every page of the document one below the other,
// with scroll bars of its own. Each repaint lays out all pages, renders the visible ones (or puts
// back their cached bitmaps), drops the caches of pages out of view and shows the result. Tab and
// the arrow keys stay with the view instead of moving the focus.
#pragma once

#include "gui/page_layout.h"
#include "model/text_marking_state.h"
#include "render/bitmap_part.h"
#include "render/view_host.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class QScrollBar;

namespace halvora {

class DocumentState;
class Ruler;

// The paint box: shows the composed picture of the view.
class PaintBox final : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent);
    void setPicture(const QImage* picture) { picture_ = picture; }
    // Called after each painting on the screen.
    std::function<void()> onPainted;
    // Draws over the picture (the tools' marks and previews), leaving the picture itself alone.
    std::function<void(QPainter&)> paintOver;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* picture_ = nullptr;
};

// A page's cached rendering, turned as shown, and where it was drawn last.
struct PageCache {
    TBitmapPart bit;  // upright logical size; the image holds the shown (turned) pixels
    int32_t lastpaintx = 0, lastpainty = 0;
    int32_t lastrotation = 0;
    int32_t shownwidth = 0, shownheight = 0;  // the whole page as shown
};

class PageView final : public QWidget {
    Q_OBJECT
public:
    PageView(DocumentState& doc, ViewHost& host, QWidget* parent);

    // The one repaint of the view.
    void PaintBox1Paint();
    // Drops every cached page bitmap, so the next repaint renders each visible page again.
    void DelAllPageBits();
    // Scrolls so that the current page starts at the top.
    void SetScrollposToPage();
    // Puts the page at paint-box row clicky into the page box without scrolling.
    void ChangePageWithClick(int32_t clicky);
    // Zooms by 1.5 around a point of the paint box (out for any button but the left one, or with
    // Ctrl held when ctrl is not accepted).
    void DoLupe(int32_t originalx, int32_t originaly, Qt::MouseButton button, bool acceptctrl,
                Qt::KeyboardModifiers modifiers);

    // Scroll ranges for the current zoom.
    ScrollRanges CalcScrollRange();
    ViewScale scale() const;
    double dpi() const;

    // The rulers above and left of the paint box; hidden at first.
    void setRulersVisible(bool visible);
    bool rulersVisible() const;
    // metric: see RulerIsMetric.
    void setRulerUnits(bool metric);
    Ruler* horzRuler() const { return tRuler_; }
    Ruler* vertRuler() const { return lRuler_; }

    QScrollBar* horzScrollBar() const { return horz_; }
    QScrollBar* vertScrollBar() const { return vert_; }
    PaintBox* paintBox() const { return box_; }
    const QImage& picture() const { return paintbit_.image; }
    // Where page n (1-based) was drawn last, as shown; empty when it has no cache.
    QRect lastPageRect(int32_t n) const;

    // Flags the callers set around a repaint; each repaint clears the one-shot ones.
    bool updatespecialpage = false;
    int32_t updatespecialpagenr = 0;
    bool paintforscrollonly = false;
    bool onlyforcorrectobjects = false;
    bool donotactualbarposnow = false;
    // Visible-part mode while a text is typed into: only visiblepart (pixels of the shown page) of
    // special page updatespecialpagenr is painted.
    bool indrawonlyvisible = false;
    QRect visiblepart;

    // Text marking and caret placing; each rendered page reports into marked, the caret's page
    // last. The caret is drawn on the shown page as a 2-pixel line.
    TextMarkingState marking;
    TextMarkingResult marked;
    // Where the caret was drawn in the paint box; empty when there is none.
    QRect caretRect() const { return caret_; }

    // How often a page was rendered (not put back from its cache).
    int64_t renderedPages() const { return rendered_; }

    // Called when the page box follows the view or the zoom changed, so the window can show it.
    std::function<void()> onPageFollowed;
    std::function<void()> onZoomChanged;
    // Called after each repaint (the rulers repaint from here).
    std::function<void()> afterRepaint;
    // Files dropped on the view, in the order the drop lists them.
    std::function<void(const std::vector<std::string>&)> onFilesDropped;
    // Called once, when the first rendered page has been painted on the screen.
    std::function<void()> onFirstPagePainted;
    // Called when the rendered pages are dropped because the content changed: marks taken
    // from the old content (the pointer's hover mark) go with them.
    std::function<void()> onPageBitsDropped;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScrollBarChanged();
    void RenderPage(int32_t n, TPageRec& rec, int32_t state, int32_t x, int32_t y);
    void PutBack(const PageCache& cache, int32_t x, int32_t y);
    bool IsLargePage(int32_t w, int32_t h) const;
    void WheelNotch(bool up, Qt::KeyboardModifiers modifiers, QPoint pos);
    void RepaintRulers();

    DocumentState& doc_;
    ViewHost& host_;
    PaintBox* box_ = nullptr;
    QScrollBar* horz_ = nullptr;
    QScrollBar* vert_ = nullptr;
    Ruler* tRuler_ = nullptr;
    Ruler* lRuler_ = nullptr;
    QWidget* corner_ = nullptr;
    bool metricRulers_ = true;
    TBitmapPart paintbit_;
    std::vector<PageCache> caches_;
    int32_t oldglobalrrepage_ = 0;
    int64_t rendered_ = 0;
    bool firstPainted_ = false;
    bool firstShown_ = false;
    QRect caret_;
};

// Keeps the scroll bars' own change handlers quiet while a command sets them; the old state
// comes back however the scope is left.
class QuietScrollBars {
public:
    explicit QuietScrollBars(PageView& view) : flag_(view.donotactualbarposnow), old_(flag_) { flag_ = true; }
    ~QuietScrollBars() { flag_ = old_; }
    QuietScrollBars(const QuietScrollBars&) = delete;
    QuietScrollBars& operator=(const QuietScrollBars&) = delete;

private:
    bool& flag_;
    bool old_;
};

// The background of the view between and around the pages.
QColor ViewBackground();

}  // namespace halvora
