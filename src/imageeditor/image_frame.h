// The raster image editor's frame without a window: the picture being edited, its 1-bit selection
// mask and outline, the floating selection, three undo levels, the zoom and the mouse gestures of
// the tools. The window shows the frame's fields, passes its control values in `settings` and
// mouse events in paint-box pixels, and hears back through `hooks`.
#pragma once

#include "foundation/point.h"
#include "platform/dib/dib.h"
#include "platform/services.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace halvora {

enum class FrameTool { Zoom, Hand, Select, FreeSel, Magic, Drop, Brush, Clone, Replace, Retouch, Fill, Txt, Line, Shape };
enum class MouseButton { Left, Right, Middle };
struct KeyState {
    bool shift = false, alt = false, ctrl = false;
};

// The window's tool controls as they stand when the frame reads them.
struct FrameSettings {
    FrameTool tool = FrameTool::Select;
    int32_t BreitEdit = 1;    // line width 1..100
    int32_t TolEdit = 25;     // tolerance 0..200
    int32_t SizeEdit = 7;     // brush size 1..200
    int32_t HardEdit = 50;    // hardness 0..100
    int32_t DensEdit = 100;   // density 1..100
    int32_t OpaCityEdit = 0;  // transparency 0..99
    int32_t TypBox = 0;       // 0 rectangle, 1 square, 2 ellipse, 3 circle
    int32_t StilBox = 0;      // 0 outlined, 1 filled
    int32_t FormBox = 0;      // brush shape
    int32_t FillStyleBox = 0;
    int32_t DirectBox = 0;
    int32_t RetouchBox = 0;  // 0 lighten, 1 darken, 2 smear, 3 mix
    int32_t CloneBox = 0;    // 0 aligned, 1 not aligned
    dib pattern;             // the fill sample
};

// The scroll box around the paint box: scroll positions and the visible size.
struct FrameView {
    int32_t h = 0, v = 0;
    int32_t clientWidth = 0, clientHeight = 0;
};

// What the frame asks of its window; each may stay empty.
struct FrameHooks {
    std::function<void()> updateMenuItems;
    std::function<void()> repaint;
    std::function<void()> paletteChanged;
    std::function<void(int32_t, int32_t)> setZoom;
};

struct PaintInfoType {
    int32_t sx = 0, sy = 0, ox = 0, oy = 0, ax = 0, ay = 0;
};

struct SelRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// One undo level: full copies of the picture, the mask and the floating state.
struct UndoLevelType {
    dib picture;
    bool selaktiv = false;
    dib mask;
    bool DragingNotFinished = false;
    dib tempdi, dragdi1, dragdi2;
    bool dragtrans = false, dragSel = false;
    int32_t FloatLeft = 0, FloatTop = 0;
};

inline constexpr char16_t kNotEnoughMemory[] = u"Error: Not enough memory for this function!!!";

// PaintZeug values.
enum : int32_t {
    kPaintNone = 0, kPaintLine = 1, kPaintShape = 2, kPaintBrush = 3, kPaintSelect = 4, kPaintLasso = 5,
    kPaintHand = 6, kPaintDragSelection = 98, kPaintPlacePicture = 99,
};

class ImageFrame {
public:
    ImageFrame(MessageSink& messages, Progress& progress, std::mt19937& random);

    // Takes a new picture as the window's loading does: the old picture, selection, floating
    // selection and undo levels go, the zoom becomes 1:1, the mask is made blank, col1 becomes 0
    // and col2 the last colour (white for true colour). False, with the memory message and
    // everything kept, when the mask cannot be made.
    bool LoadPicture(dib picture, std::u16string name);
    // Replaces the picture by one of another size or depth that an operation made, keeping the
    // undo levels; the selection and a floating selection end and the mask is made at the new size.
    // False, with the memory message and everything kept, when the mask cannot be made.
    bool ReplacePicture(dib picture);

    void UpdateSelddib();
    void SelectNone();
    void setcol1(uint32_t c);
    void setcol2(uint32_t c);
    // Red, green and blue of a colour value: the palette entry or the value's bytes.
    void GetColorRGB(uint32_t c, int32_t& r, int32_t& g, int32_t& b) const;
    bool Paletted() const;  // 256 colours or fewer

    void SaveForUndo();
    void LoadFromUndo();
    void FreeUndoBuffer(int32_t nr);

    // Paint-box pixels and picture pixels at the current zoom.
    int32_t ToPicture(int32_t v) const { return v * zoomout / zoomin; }
    int32_t ToPaintBox(int32_t v) const { return v * zoomin / zoomout; }
    int32_t PaintBoxWidth() const;
    int32_t PaintBoxHeight() const;
    void ZoomInAt(int32_t X, int32_t Y);
    void ZoomOutAt(int32_t X, int32_t Y);
    void SetZoomFactors(int32_t in, int32_t out);
    // The zoom box's item: "16:1" is 0, "1:1" 15, "1:16" 30.
    int32_t ZoomBoxIndex() const;
    std::u16string Caption(std::u16string_view title) const;

    // Floating selection.
    void InitDraging(dib di2, dib savesel, bool saveselhan, bool trans, int32_t nr, bool setoff);
    void DrawDragedDib(int32_t x, int32_t y, bool imtoo, bool seltoo);
    void FinishDraging();
    void MakeSelectionDragable();
    void StartSelectionDrag(int32_t X, int32_t Y);
    void MoveFloatingSelection(int32_t X, int32_t Y);
    void DropFloatingSelection(int32_t X, int32_t Y);

    // Selections.
    void CommitRectangleSelection(KeyState keys);
    void CommitLasso(KeyState keys);
    void MagicWandSelect(int32_t x, int32_t y);

    // Mouse events in paint-box pixels.
    void MouseDown(MouseButton button, KeyState keys, int32_t X, int32_t Y);
    void MouseMove(KeyState keys, int32_t X, int32_t Y);
    void MouseUp(MouseButton button, KeyState keys, int32_t X, int32_t Y);

    // Messages, progress and randomness for the operations.
    void MemoryMessage(bool withCaption = false);
    void RowProgress(int32_t row, int32_t rows);
    MessageSink& messages() { return messages_; }
    Progress& progress() { return progress_; }
    std::mt19937& random() { return random_; }
    // Random(n): 0..n - 1, 0 for n below 2.
    int32_t Random(int32_t n);
    void Notify(const std::function<void()>& hook) const {
        if (hook) hook();
    }

    // The frame's state, read and set by the window and the operations.
    dib di;
    uint32_t col1 = 0, col2 = 0;
    int32_t zoomin = 1, zoomout = 1;
    int32_t PaintZeug = kPaintNone;
    bool inPaint = false;
    bool Capture = false;
    uint32_t paintcolor = 0, paint2color = 0;
    PaintInfoType PaintInfo;
    bool selaktiv = false;
    dib seldib;
    std::vector<TPoint> selpunkte;
    SelRect selrect;
    std::vector<TPoint> lasso;  // paint-box points of the lasso while it is drawn
    bool Replace = false;
    uint32_t RepColor = 0;
    bool CloneFK = false, CloneNow = false, CloneSet = false;
    int32_t cfx = 0, cfy = 0, clsx = 0, clsy = 0, clx = 0, cly = 0;
    bool Retouch = false;
    KeyState ShiftState;
    dib tempdi, dragdi1, dragdi2;
    int32_t DragOx = 0, DragOy = 0;
    // Picture point of the floating picture's top-left corner once it is put down. (Its selected
    // pixels may start further in, so the outline's corner is not always its place.)
    int32_t FloatLeft = 0, FloatTop = 0;
    bool DragingNotFinished = false;
    bool dragtrans = false;
    bool dragSel = false;
    int32_t CanUndo = 0;
    std::array<UndoLevelType, 3> UndoInfo;
    std::u16string WinName;
    bool changed = false;
    FrameSettings settings;
    FrameView view;
    FrameHooks hooks;

    // The painting tools' parts of the mouse gestures.
    void PressTool(MouseButton button, KeyState keys, int32_t X, int32_t Y);
    void BrushStroke(int32_t X, int32_t Y);
    void EndBrushStroke(int32_t X, int32_t Y);
    void CommitShape();

private:
    void AddSelPoint(int32_t x, int32_t y);
    void ClearMask();
    void StartStroke(int32_t X, int32_t Y);
    void PressOnSelection(MouseButton button, int32_t X, int32_t Y);
    bool OverSelection(int32_t x, int32_t y) const;
    void ApplyZoomAt(int32_t X, int32_t Y, int32_t in, int32_t out);
    void HandScroll(int32_t X, int32_t Y);
    void ClampScroll();
    void RefreshFloatingPixels();

    MessageSink& messages_;
    Progress& progress_;
    std::mt19937& random_;
};

}  // namespace halvora
