// The frame's three undo levels: full copies of picture, mask and floating state, newest last.
#include "imageeditor/image_frame.h"

#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"

#include <cstring>
#include <utility>

namespace halvora {

namespace {

// A copy, or false with the picture left empty when it cannot be made.
bool CopyInto(const dib& from, dib& to) {
    // An empty source counts as copied, so only a real picture that could not be duplicated
    // reports failure.
    to = MakeDIBCopy(from);
    return from.poi == nullptr || to.poi != nullptr;
}

}  // namespace

void ImageFrame::SaveForUndo() {
    if (!changed) changed = true;
    UndoLevelType level;
    // A level whose copies could not all be made would restore a broken state: none is pushed.
    bool ok = CopyInto(di, level.picture);
    level.selaktiv = selaktiv;
    // Mask and floating state are stored only while a selection exists; LoadFromUndo reads them
    // under the same conditions, so the two methods must change together.
    if (ok && selaktiv) {
        ok = CopyInto(seldib, level.mask);
        level.DragingNotFinished = DragingNotFinished;
        if (ok && DragingNotFinished) {
            ok = CopyInto(tempdi, level.tempdi) && CopyInto(dragdi1, level.dragdi1) &&
                 (!dragSel || CopyInto(dragdi2, level.dragdi2));
            level.dragtrans = dragtrans;
            level.dragSel = dragSel;
            level.FloatLeft = FloatLeft;
            level.FloatTop = FloatTop;
        }
    }
    if (!ok) {
        MemoryMessage();
        Notify(hooks.updateMenuItems);
        return;
    }
    // Levels are counted from 1, oldest first. With three in use, dropping level 1 moves the
    // others down and leaves CanUndo at 2, so the new level goes into slot 2 and the count returns
    // to 3.
    if (CanUndo == 3) FreeUndoBuffer(1);
    UndoInfo[static_cast<size_t>(CanUndo)] = std::move(level);
    ++CanUndo;
    Notify(hooks.updateMenuItems);
}

// Takes the newest level back by moving its pictures out, which uses the level up: there is
// nothing to redo from afterwards. With no level left, only the menu items are refreshed.
void ImageFrame::LoadFromUndo() {
    if (CanUndo > 0) {
        UndoLevelType& level = UndoInfo[static_cast<size_t>(CanUndo - 1)];
        // Measured before the picture is exchanged, because both functions compute from di. Only a
        // change of size needs new scroll limits and the zoom hook.
        const int32_t oldWidth = PaintBoxWidth(), oldHeight = PaintBoxHeight();
        di = std::move(level.picture);
        if (PaintBoxWidth() != oldWidth || PaintBoxHeight() != oldHeight) {
            ClampScroll();
            if (hooks.setZoom) hooks.setZoom(zoomin, zoomout);
        }
        if (DragingNotFinished) FinishDraging();
        selaktiv = level.selaktiv;
        if (selaktiv) {
            seldib = std::move(level.mask);
            DragingNotFinished = level.DragingNotFinished;
            if (DragingNotFinished) {
                tempdi = std::move(level.tempdi);
                dragdi1 = std::move(level.dragdi1);
                dragdi2 = std::move(level.dragdi2);
                dragtrans = level.dragtrans;
                dragSel = level.dragSel;
                FloatLeft = level.FloatLeft;
                FloatTop = level.FloatTop;
            }
        } else if (DibWidth(seldib) != DibWidth(di) || DibHeight(seldib) != DibHeight(di)) {
            // The mask follows the restored picture's size.
            dib mask;
            newdib(mask, DibWidth(di), DibHeight(di), 1);
            if (mask.poi == nullptr) MemoryMessage();
            seldib = std::move(mask);
        } else {
            std::memset(seldib.poi, 0, static_cast<size_t>(seldib.bytew) * DibHeight(seldib));
        }
        level = UndoLevelType{};
        --CanUndo;
        // Rebuilds the outline and bounds from the mask now in place. It also sets selaktiv anew,
        // from whether the mask yields any outline point.
        UpdateSelddib();
        Notify(hooks.paletteChanged);
        Notify(hooks.repaint);
    }
    Notify(hooks.updateMenuItems);
}

// nr counts from 1, and a number outside 1..CanUndo is ignored. The levels above nr each move down
// one place, so the used slots stay contiguous and the newest is at CanUndo - 1.
void ImageFrame::FreeUndoBuffer(int32_t nr) {
    if (CanUndo <= 0 || nr < 1 || nr > CanUndo) return;
    for (int32_t i = nr; i < CanUndo; ++i)
        UndoInfo[static_cast<size_t>(i - 1)] = std::move(UndoInfo[static_cast<size_t>(i)]);
    // The last slot has been moved from, or was itself the one to drop; resetting it releases
    // whatever it still holds.
    UndoInfo[static_cast<size_t>(CanUndo - 1)] = UndoLevelType{};
    --CanUndo;
}

}  // namespace halvora

