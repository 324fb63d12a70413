// The page view's gestures: the press, the moves and the release of the mouse and the keys of the
// view, over the document. The window turns its events into page pixels (PressValues), keeps the
// tool model up to date and answers the few things only a window knows (ToolView); everything
// else, and every edit a gesture makes, happens here.
#pragma once

#include "edit/gestures/page_gestures.h"
#include "edit/tools/gesture_state.h"
#include "edit/tools/tool_model.h"

#include <Qt>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace halvora {

class DocumentState;
struct TextMarkingState;
struct AnnotationDrag;
struct AnnotationDragView;
struct TComment;
struct TPageRec;

// One mouse event in page pixels of the unrotated page (origin top-left, y down).
struct PressValues {
    int32_t origX = 0, origY = 0;  // in the paint box, as delivered
    int32_t X = 0, Y = 0;
    int32_t page = 0;              // 1-based, 0 when the page box holds no valid page
    int32_t W = 0, H = 0;          // the page in page pixels
    int32_t s = 96;                // screen dots per inch
    double z = 100;                // zoom percent
    int32_t r = 0;                 // rotation code of the page on the screen
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers mods;
    // Page points per page pixel.
    double k() const { return 100.0 / z * 72.0 / s; }
    bool shift() const { return mods.testFlag(Qt::ShiftModifier); }
    bool ctrl() const { return mods.testFlag(Qt::ControlModifier); }
    bool alt() const { return mods.testFlag(Qt::AltModifier); }
};

// What the gestures ask of the window that shows the pages.
class ToolView {
public:
    virtual ~ToolView() = default;
    // Shows the marks again (selection, previews) over the unchanged page pictures.
    virtual void Repaint() = 0;
    // Pages were rewritten: their pictures are drawn again.
    virtual void ContentChanged() = 0;
    // Page n's picture is drawn again (the text marking is painted into it).
    virtual void RepaintPage(int32_t n) = 0;
    virtual void SetCursorCode(int32_t code) = 0;
    // The page under paint-box row y becomes current (no change beyond the last page).
    virtual void ChangePageWithClick(int32_t y) = 0;
    // Sets the page box to page n without scrolling.
    virtual void SetPageNumber(int32_t n) = 0;
    virtual void ScrollToPage() = 0;
    virtual int32_t ScrollX() const = 0;
    virtual int32_t ScrollY() const = 0;
    virtual void SetScroll(int32_t x, int32_t y) = 0;
    // Zooms by 1.5 around a paint-box point (out for the right button or Ctrl).
    virtual void Zoom(int32_t x, int32_t y, Qt::MouseButton button, Qt::KeyboardModifiers mods) = 0;
    // The paint-box row of page n's top edge; nullopt when it is not laid out.
    virtual std::optional<int32_t> PageTopRow(int32_t n) const = 0;
    // A question with Yes, No and Cancel: 1, 0 or -1.
    virtual int32_t AskYesNoCancel(std::u16string_view text, std::u16string_view caption) = 0;
    // The paint box's colour at a point (red in the low byte).
    virtual uint32_t PixelAt(int32_t x, int32_t y) = 0;
    // Direct text editing: the caret page and its reflow limits.
    virtual TextMarkingState& Marking() = 0;
    // The view holds the keyboard focus (text typed on the page goes to it).
    virtual bool HasKeyboardFocus() const = 0;
};

// Tool routines that belong to later parts of the program (creation tools, text tools, the
// annotation window). Each is called where its gesture starts or ends; an empty one leaves the
// gesture as it was.
struct ToolRoutines {
    using Press = std::function<void(const PressValues&)>;
    // Runs a routine that is filled in; an empty one does nothing.
    static void Call(const Press& routine, const PressValues& p) {
        if (routine) routine(p);
    }
    Press StampToolClick, PictureToolClick, PictureAreaDeleteClick, AddPictureToolClick;
    Press GraphicsAreaToolClick, TextAreaToolClick, VectorShapeToolClick, VectorObjectToolClick;
    Press VectorTextToolClick, AddTextToolClick, AddTextAllPagesClick, TextObjectToolClick;
    Press TextBlockToolClick, AddTextDirect, TextMarkingPress;
    Press ShowContextMenuAtClick;
    // Releases that make new records (annotations, fields, links, vector objects, markups).
    Press CreateAtRelease;
    // Picture, graphics and text drags, the area tools' ends and the text split.
    Press ObjectDragRelease;
    // Moves that draw the previews of the creation tools.
    Press CreationMove;
    // Commits the annotation window's pending edit (the delayed commit).
    std::function<void()> CommitAnnotationEdit;
    // The selected annotation of the current page changed (the annotation window follows).
    std::function<void()> AnnotationSelectionChanged;
    // The hover of the tools that highlight what lies under the pointer.
    Press PointerHover;
    // Deletes the selected annotations; true when something was deleted.
    std::function<bool()> DeleteAnnotations;
    // The page is copied to the clipboard as a picture.
    std::function<void()> CopyPageToClipboard;
};

class PageGestures {
public:
    PageGestures(DocumentState& doc, ToolView& view) : doc_(doc), view_(view) {}

    GestureState state;
    ToolModel tools;
    ToolRoutines routines;

    // The mouse events of the page view.
    void MouseDown(const PressValues& p);
    void MouseMove(const PressValues& p);
    void MouseUp(const PressValues& p);
    void DoubleClick() { state.wasadoubleclick = true; }
    // The view's keys; false when the key is not the view's.
    bool KeyDown(int key, Qt::KeyboardModifiers mods);
    // Whether KeyDown takes the key (so that no window shortcut takes it first).
    static bool IsViewKey(int key, Qt::KeyboardModifiers mods);

    // Resets what picking a tool resets of the gestures.
    void ToolPicked();
    // The crop commands: the current page, or every odd, even or every page.
    void StartPageCrop(CropPages pages);
    void StartFineRotation();
    void StartPageCopy();

    // The selection rectangle from the selected records of the selection page.
    void RefreshSelectionRect();
    // Ends every gesture in progress without an edit (Escape).
    void CancelGesture();
    // Annotation index (1-based) of the page becomes the selected one (added to the selection with
    // add); a pending edit of the annotation window is committed first.
    void SelectComment(TPageRec& page, int32_t index, bool add);
    // A press-and-drag gesture is under way: the page under the pointer stays the current page.
    bool GestureUnderWay() const;

private:
    void ClickMouseTool(const PressValues& p);
    bool PageCropPress(const PressValues& p);
    bool FineRotationPress(const PressValues& p);
    bool PageCopyPress(const PressValues& p);
    void PointerToolMouseDown(const PressValues& p);
    void PointerHitTestAndSelect(const PressValues& p);
    bool ClickOnSelectedObject(const PressValues& p);
    bool SelectObjectAtClick(const PressValues& p);
    bool SelectAnnotationAtClick(const PressValues& p);
    bool PressInCloseBox(const PressValues& p, const TComment& com);
    bool GrabVertexAtClick(const PressValues& p);
    void StartSelectionMove(const PressValues& p, bool rotationFields);
    void HitSelectionHandles(int32_t x, int32_t y);

    void EndSelectionDrag(const PressValues& p);
    void EndRubberBand(const PressValues& p);
    void EndSelectionMove(const PressValues& p, int32_t dx, int32_t dy);
    void EndVertexDrag(const PressValues& p);
    void MoveVertex(ttext& t, const PressValues& p) const;
    void EndAnnotationDrag(const PressValues& p);

    void StartAnnotationDrag(const PressValues& p);
    AnnotationDrag AnnotationDragOf() const;
    AnnotationDragView AnnotationViewOf(const PressValues& p) const;
    void RestoreDraggedAnnotations();
    bool MoveAnnotationByKey(int key, bool ctrl);
    void PointerHover(const PressValues& p);
    // The marks of the path end points a drawing tool would snap to near the pointer.
    void UpdateEndpointMarks(const PressValues& p);
    // The reflow limit lines while a text is typed on the page: true when the event was theirs.
    bool TypingDirectly();
    FlowLimitHit FlowLimitUnder(const PressValues& p);
    bool FlowLimitPress(const PressValues& p);
    bool FlowLimitMove(const PressValues& p);
    bool FlowLimitRelease();
    void SelectionTransformPreview(const PressValues& p);
    void AnnotationDragPreview(const PressValues& p);
    bool ApplyToSelection(const TMatrixx& m);
    void SelectionChanged();

    DocumentState& doc_;
    ToolView& view_;
    PressValues lastPress_;
};

}  // namespace halvora
