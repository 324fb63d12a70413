// The text tools that act on the text run under a press: change, delete, replace, move, font,
// position and conversion to outlines (the first run in content order whose rectangle holds the
// press; change, delete and conversion take every such run), and the text-block tools that act
// on the BT ... ET block under a press.
#pragma once

#include "edit/tools/page_gestures.h"

#include <functional>
#include <optional>
#include <utility>

namespace halvora {

// The text runs of page n whose rectangles (page pixels, edges included) hold the press, in
// content order (0-based indexes of the object list).
std::vector<size_t> TextRunsAt(DocumentState& doc, int32_t n, int32_t x, int32_t y);

// The text block under a press: its begin and end markers (0-based indexes) and its box, the
// union of its runs' rectangles; the block whose begin comes last wins.
struct TextBlockHit {
    size_t begin = 0, end = 0;
    TRect box;
};
std::optional<TextBlockHit> TextBlockAt(DocumentState& doc, int32_t n, int32_t x, int32_t y);

class TextTools {
public:
    TextTools(DocumentState& doc, PageGestures& gestures, ToolView& view)
        : doc_(doc), gestures_(gestures), view_(view) {}

    // The run edits of the window's dialogs (change, delete), with the object index; true when
    // the page changed.
    std::function<bool(size_t index, bool delit, bool zusammen)> editRun;
    std::function<bool(size_t index)> font;
    // "Replace text": the add-text dialog at the deleted run's place (page pixels); true when the
    // new text was added.
    std::function<bool(int32_t x, int32_t y)> addTextAt;
    std::function<std::optional<std::pair<float, float>>(float x, float y)> askPosition;
    // The text-block dialogs.
    std::function<std::optional<std::pair<std::pair<float, float>, float>>(float x, float y)> askBlockPosition;
    std::function<std::optional<float>()> askRotation;
    std::function<std::optional<std::pair<float, float>>()> askSkew;
    // "Change": the text-block editor over content bytes from .. too and the records fobj (the
    // first after the block's BT) to tobj - 2 (tobj: one after its ET); true when it changed the page.
    std::function<bool(int32_t from, int32_t too, int32_t fobj, int32_t tobj)> editBlock;

    void RunClick(const PressValues& p);
    void BlockClick(const PressValues& p);
    bool Release(const PressValues& p);
    void Cancel();

    struct Drag {
        bool active = false;
        bool block = false;
        int32_t obj = 0;  // 1-based run number (text moves)
        int32_t from = 0, to = 0;
        int32_t beginobj = 0, endobj = 0;  // 1-based (block moves)
        TRect box;
        int32_t startx = 0, starty = 0;
    };
    const Drag& drag() const { return drag_; }
    // The dragged run's or block's box at the press, page pixels.
    TRect DragBox(int32_t page) const;

private:
    void Changed(bool done);
    void Replace(const PressValues& p, size_t index);

    DocumentState& doc_;
    PageGestures& gestures_;
    ToolView& view_;
    Drag drag_;
};

}  // namespace halvora
