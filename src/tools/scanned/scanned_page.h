// The scanned-page editor's model: the colour source with its split (masks, background, text
// picture, objects), the object edits with the copy buffer and 20 undo levels, the flattened
// result and the quarter turns. No window: the editor window binds its controls to these fields
// and turns its mouse and keys into these calls (positions in view pixels at the zoom).
#pragma once

#include "platform/services.h"
#include "tools/scanned/char_objects.h"
#include "tools/scanned/page_split.h"

#include <cstdint>
#include <deque>
#include <random>
#include <string>

namespace halvora {

inline constexpr int32_t kScannedUndoLevels = 20;

// The three switches of the "Options" menu.
struct ScannedOptions {
    bool waitForSecondClick = true;  // "Wait for second mouse click when adding a picture"
    bool hideBackground = false;     // "Hide background"
    bool noBuffer = false;           // "Do not buffer drawing operations"
};

class ScannedPage {
public:
    ScannedPage(MessageSink& messages, uint32_t seed);

    // The five pictures, all 24-bit and of the source's size.
    dib dicol, dimask, ditmask, dibk, ditext;
    CharObjs charobjs;
    CharObjs CopyChars;
    std::deque<CharObjs> undos;  // oldest first, at most kScannedUndoLevels
    GreyThresholds thresholds;   // of the last split

    int32_t SchwellEd = 10;       // background threshold, 1..99 % of the peak distance
    int32_t SchwellWert2Ed = 50;  // text threshold, 1..99 %
    int32_t ZoomEd = 100;         // 10..300 %
    int32_t rotation = 0;         // quarter turns right of dicol against the picture handed in
    ScannedOptions options;

    std::string afilename;  // the project file, empty while untitled
    bool changed = false;

    MessageSink& messages() { return messages_; }
    std::mt19937& random() { return random_; }
    int32_t width() const { return DibWidth(dicol); }
    int32_t height() const { return DibHeight(dicol); }

    // A new source: 16/32 bits made 24, palette pictures raised; then split. A picture that gives
    // no 24-bit pixels changes nothing (false).
    bool OpenFromdib(dib picture);
    // Splits dicol again with the thresholds: the project becomes untitled and unmodified. When
    // a picture of the split cannot be made the previous page stays and text 132 is shown.
    bool RenderAll();
    // Turns the source a quarter turn and splits it; rotation changes only when the turn succeeded.
    bool RotateLeft();
    bool RotateRight();

    // The edited page in the orientation of the picture handed in (24-bit, deselects first).
    // Empty, after text 132, when it cannot be made or turned back.
    dib GetResultAsDIB();
    // The page at its own size in the orientation shown, as the exports write it.
    dib RenderAtOwnSize();

    // Selection and edits. DeSelectAll also ends text input (the caller drops its caret).
    void DeSelectAll();
    void SelectAll();
    void SelectNothing();
    void InvertSelection();
    bool SomethingSelected() const;
    // A band (or a click when both corners are one point) in view pixels: without shift or ctrl
    // everything is deselected first; objects meeting the band that are neither locked nor deleted
    // are selected (deselected with ctrl), from the front; a click takes only the frontmost.
    void SelectBand(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool shift, bool ctrl);
    // Whether a press at view point (x, y) lies on a selected object, so a drag of the selection
    // starts.
    bool PressOnSelection(int32_t x, int32_t y) const;
    // The end of a selection drag from (x0, y0) to (x1, y1) view pixels: one undo level, then the
    // selected objects move by the distance in picture pixels.
    void FinishDrag(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Arrow keys: one undo level and a move of the selection by (dx, dy) picture pixels.
    void MoveSelection(int32_t dx, int32_t dy);
    void DeleteSelection();  // Del
    void Copy();
    void Paste();                                  // 10 pixels right and down of the copied place
    void PasteAt(int32_t popupx, int32_t popupy);  // the group's top-left at a view point
    void ToFront();
    void ToBack();
    void AddToBackground();
    void FreeFromBackground();

    void SaveForUndo();
    bool ReStoreFromUndo();
    int32_t anzundos() const { return static_cast<int32_t>(undos.size()); }

    // Typed text: the cut text mask (black on white) and its colours, both the page's size, become
    // objects at the front after one undo level. False (level recorded) when they cannot be cut.
    bool AddTextObjects(const dib& textMask, const dib& textColours);
    // "Add picture": the rectangle between two view points, fitted to the picture's proportions;
    // one undo level. The picture is scaled with interpolation; when that fails it is placed
    // unscaled.
    void InsertPic(int32_t x1, int32_t y1, int32_t x2, int32_t y2, dib picture);

    // The modified mark.
    void SetChanged() { changed = true; }
    void SetUnChanged() { changed = false; }

private:
    // Splits source (dicol when null) and takes it as the page; false keeps everything.
    bool Split(dib* source);
    dib ResultPicture();

    MessageSink& messages_;
    std::mt19937 random_;
};

// True when the two rectangles, each normalised, meet; touching edges meet.
bool MatchRects(int32_t l1, int32_t t1, int32_t r1, int32_t b1, int32_t l2, int32_t t2, int32_t r2, int32_t b2);

// The box that fits a pw x ph picture into w x h with its proportions kept.
void FitPicture(int32_t pw, int32_t ph, int32_t w, int32_t h, int32_t& fw, int32_t& fh);

}  // namespace halvora
