// The page view's tools in the window: turns the paint box's mouse events and the view's keys into
// page pixels for the gestures, keeps their tool model in step with the tool actions, draws the
// selection marks and drag previews over the page pictures, and answers what the gestures ask of
// the window.
#pragma once

#include "edit/tools/creation_preview.h"
#include "edit/tools/delayed_commit.h"
#include "edit/tools/page_gestures.h"

#include <QEvent>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QMouseEvent;
class QRect;
class QPoint;
class QPointF;
class QPainter;
class QWidget;

namespace halvora {

class DocumentState;
class PageView;
class ToolSelection;
class ViewHost;

// The handles of a line annotation: a red circle at each end, and the line itself when withline.
void DrawBlinkLine(QPainter& p, QPointF a, QPointF b, bool withline);
// The vertices of an ink, polyline or polygon annotation, joined (a polygon closed).
void DrawBlinkInk(QPainter& p, const std::vector<QPoint>& vertices, bool closed);
// The preview of a free line highlight: 12 pixels wide in colour (red in the low byte).
void MarkLineHilight(QPainter& p, QPoint a, QPoint b, uint32_t colour);
// The translucent red band, 11 pixels wide inside the selection frame, that takes a move.
void GlobalTouch(QPainter& p, const QRect& rre);

class PageViewTools final : public QObject, public ToolView {
    Q_OBJECT
public:
    PageViewTools(DocumentState& doc, PageView& view, ToolSelection& tools, ViewHost& host, QWidget* window);

    PageGestures& gestures() { return gestures_; }
    // The annotation window's delayed commit.
    DelayedCommit& commit() { return commit_; }
    // The selection filter's actions and the selection options, added to menu.
    void BuildSelectionFilter(QMenu* menu);
    // The press values of a paint-box point on the current page; nullopt when no page lies there.
    std::optional<PressValues> PressAt(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods) const;
    // Where a page pixel of page n lies in the paint box; nullopt when the page is not laid out.
    std::optional<QPoint> BoxPointOf(int32_t n, int32_t x, int32_t y) const;
    // The cursor code last set.
    int32_t cursorCode() const { return cursor_; }
    // The preview of the creation tool's gesture, drawn over the page pictures.
    std::function<CreationPreview()> creationPreview;
    // After a press, release, double click or key of the view was handled (the window's commands
    // follow the selection and the clipboard).
    std::function<void()> afterInput;

    // ToolView
    void Repaint() override;
    void ContentChanged() override;
    void RepaintPage(int32_t n) override;
    void SetCursorCode(int32_t code) override;
    void ChangePageWithClick(int32_t y) override;
    void SetPageNumber(int32_t n) override;
    void ScrollToPage() override;
    int32_t ScrollX() const override;
    int32_t ScrollY() const override;
    void SetScroll(int32_t x, int32_t y) override;
    void Zoom(int32_t x, int32_t y, Qt::MouseButton button, Qt::KeyboardModifiers mods) override;
    std::optional<int32_t> PageTopRow(int32_t n) const override;
    int32_t AskYesNoCancel(std::u16string_view text, std::u16string_view caption) override;
    uint32_t PixelAt(int32_t x, int32_t y) override;
    TextMarkingState& Marking() override;
    bool HasKeyboardFocus() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshToolModel();
    void MouseEvent(QMouseEvent* e, QEvent::Type type);
    void AutoScroll(QPoint at);
    // The marks over the page pictures: the selection frame and the preview of the drag.
    void PaintMarks(QPainter& p);
    void PaintCreationPreview(QPainter& p);

    DocumentState& doc_;
    PageView& view_;
    ToolSelection& tools_;
    ViewHost& host_;
    QWidget* window_;
    PageGestures gestures_;
    DelayedCommit commit_;
    int32_t cursor_ = 0;
};

}  // namespace halvora
