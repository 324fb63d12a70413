// The three handle hit tests: the selected annotation's handles, the selection's resize handles and
// its rotate-mode handles, with their grab offsets and cursor codes.
#include "edit/gestures/handle_zones.h"

#include "edit/gestures/press_mapping.h"
#include "model/page_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace halvora {
namespace {

// 72 dpi at zoom 100: an inch is 72 pixels, so boxes are easy to place.
HandleView Pointer(int32_t r = 0, bool selection = false) {
    HandleView v;
    v.r = r;
    v.pointerTool = true;
    v.selectionTool = selection;
    v.dpi = 72;
    return v;
}

// A box from (100, 100) to (200, 160) pixels; grown by 10 its handles lie at 90 / 210, 90 / 170.
TComment Box(int32_t kind) {
    TComment c;
    c.kind = kind;
    c.x1 = 100 / 72.0f, c.y1 = 100 / 72.0f, c.x2 = 200 / 72.0f, c.y2 = 160 / 72.0f;
    return c;
}

TEST(HandleZones, AnnotationResizeHandlesOffsetsAndCursors) {
    const TComment c = Box(kAnnotSquare);
    struct Case {
        int32_t x, y, dragmod, ausx, ausy, cursor, turnedcursor;
    };
    // Each handle from 2 pixels right and 1 below its point (L 90, T 90, R 210, B 170, middles 150, 130).
    for (const Case& k : {Case{92, 91, 1, 2, 1, 1, 2}, Case{212, 91, 2, 2, 1, 2, 1}, Case{92, 171, 3, 2, 1, 3, 4},
                          Case{212, 171, 4, 2, 1, 4, 3}, Case{152, 91, 5, 0, 1, 5, 7}, Case{152, 171, 6, 0, 1, 6, 8},
                          Case{92, 131, 7, 2, 0, 7, 5}, Case{212, 131, 8, 2, 0, 8, 6}}) {
        const AnnotationHandleHit h = setdragmod(Pointer(), &c, k.x, k.y);
        EXPECT_EQ(h.dragmod, k.dragmod) << k.x << "," << k.y;
        EXPECT_EQ(h.ausx, k.ausx);
        EXPECT_EQ(h.ausy, k.ausy);
        EXPECT_EQ(h.cursor, k.cursor);
        // A page with /Rotate 90 in an upright view swaps the horizontal and vertical arrows.
        EXPECT_EQ(setdragmod(Pointer(CombineRotation(0, 90)), &c, k.x, k.y).cursor, k.turnedcursor);
        EXPECT_EQ(setdragmod(Pointer(3), &c, k.x, k.y).cursor, k.cursor);
    }
}

TEST(HandleZones, ZonesReachThreePixelsNotFour) {
    const TComment c = Box(kAnnotSquare);
    EXPECT_EQ(setdragmod(Pointer(), &c, 87, 87).dragmod, 1);
    // 4 pixels out from the top-left handle is outside the grown box: nothing.
    const AnnotationHandleHit out = setdragmod(Pointer(), &c, 86, 90);
    EXPECT_EQ(out.dragmod, 0);
    EXPECT_EQ(out.cursor, cursor::kArrow);
    // 4 pixels in is the move zone, with the pointer as grab point and the hand cursor.
    const AnnotationHandleHit move = setdragmod(Pointer(), &c, 94, 94);
    EXPECT_EQ(move.dragmod, handle::kMove);
    EXPECT_EQ(move.ausx, 94);
    EXPECT_EQ(move.ausy, 94);
    EXPECT_EQ(move.cursor, cursor::kHand);
    // Missing the box: the cross for Selection, the arrow for Pointer, the system arrow turned.
    EXPECT_EQ(setdragmod(Pointer(0, true), &c, 10, 10).cursor, cursor::kCross);
    EXPECT_EQ(setdragmod(Pointer(2, true), &c, 10, 10).cursor, cursor::kArrowSystem);
}

TEST(HandleZones, LineEndsBeatResizeHandlesAndVerticesGoInListOrder) {
    TComment line = Box(kAnnotLine);
    // The first end at the box's top-left corner (100, 100): inside the top-left handle's zone too.
    line.lline = {0, 0, 100 / 72.0f, 60 / 72.0f};
    const AnnotationHandleHit a = setdragmod(Pointer(), &line, 98, 99);
    EXPECT_EQ(a.dragmod, handle::kLineStart);
    EXPECT_EQ(a.cursor, cursor::kCross);
    EXPECT_EQ(a.ausx, 98);
    EXPECT_FLOAT_EQ(a.opointx2, 100 / 72.0f);
    EXPECT_EQ(setdragmod(Pointer(), &line, 203, 163).dragmod, handle::kLineEnd);

    TComment ink = Box(kAnnotInk);
    // Two vertices 2 pixels apart: both within 3 of (151, 130); the earlier one is taken.
    *EditLists(ink).ink.Add() = {50 / 72.0f, 30 / 72.0f};
    *EditLists(ink).ink.Add() = {52 / 72.0f, 30 / 72.0f};
    const AnnotationHandleHit v = setdragmod(Pointer(), &ink, 151, 130);
    EXPECT_EQ(v.dragmod, handle::kVertex);
    EXPECT_EQ(v.inknrtodrag, 0);
    EXPECT_EQ(setdragmod(Pointer(), &ink, 154, 130).inknrtodrag, 1);
}

TEST(HandleZones, IconNotesPopupsAndButtons) {
    TComment note = Box(kAnnotText);
    note.name = kNameNote;
    // A note shown as an icon: its corners move it.
    EXPECT_EQ(setdragmod(Pointer(), &note, 90, 90).dragmod, handle::kMove);
    note.name = kFirstStampName;
    EXPECT_EQ(setdragmod(Pointer(), &note, 90, 90).dragmod, 1);

    // The close box of a popup lies 4 to 15 pixels inside its top-right corner (200, 100).
    const TComment popup = Box(kAnnotPopup);
    const AnnotationHandleHit close = setdragmod(Pointer(), &popup, 190, 110);
    EXPECT_EQ(close.dragmod, handle::kMove);
    EXPECT_EQ(close.cursor, cursor::kArrow);

    TComment button = Box(kAnnotWidget);
    button.texts.Edit().formtype = u"/Btn";
    EXPECT_TRUE(setdragmod(Pointer(), &button, 150, 130).togglesbutton);
    button.flags = kFlagHidden;
    EXPECT_FALSE(setdragmod(Pointer(), &button, 150, 130).togglesbutton);
    // Only a press in the move zone toggles.
    button.flags = 0;
    EXPECT_FALSE(setdragmod(Pointer(), &button, 90, 90).togglesbutton);
}

TEST(HandleZones, MarksWithoutHandlesAndOtherTools) {
    TPageRec page;
    TComment* mark = AddNewComment(page.comments);
    mark->kind = kAnnotHighlight;
    page.acomment = 1;
    EXPECT_EQ(HandledComment(page), nullptr);
    mark->kind = kAnnotSquare;
    EXPECT_EQ(HandledComment(page), mark);
    page.acomment = 2;
    EXPECT_EQ(HandledComment(page), nullptr);

    // No annotation: no handle, only the cursor.
    const AnnotationHandleHit none = setdragmod(Pointer(0, true), nullptr, 0, 0);
    EXPECT_EQ(none.dragmod, 0);
    EXPECT_EQ(none.cursor, cursor::kCross);

    struct Case {
        HoverTool tool;
        int32_t cursor;
    };
    const TComment c = Box(kAnnotSquare);
    for (const Case& k : {Case{HoverTool::Zoom, 11}, Case{HoverTool::Note, 14}, Case{HoverTool::ShapeAnnotation, -3},
                          Case{HoverTool::Freehand, 13}, Case{HoverTool::Hand, 9}, Case{HoverTool::TextMarking, -4},
                          Case{HoverTool::TextOther, 12}, Case{HoverTool::Other, 12}}) {
        HandleView v;
        v.tool = k.tool;
        // Other tools never grab the annotation's handles.
        const AnnotationHandleHit h = setdragmod(v, &c, 150, 130);
        EXPECT_EQ(h.dragmod, 0);
        EXPECT_EQ(h.cursor, k.cursor);
    }
}

TEST(HandleZones, AbsurdAnnotationCoordinatesNeverHit) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e30f}) {
        TComment c = Box(kAnnotPolygon);
        c.x2 = bad;
        *EditLists(c).ink.Add() = {bad, 0};
        c.kind = kAnnotPolygon;
        for (const auto& [x, y] : std::initializer_list<std::pair<int32_t, int32_t>>{{0, 0}, {92, 91}, {150, 130}}) {
            EXPECT_EQ(setdragmod(Pointer(), &c, x, y).dragmod, 0);
        }
        TComment line = Box(kAnnotLine);
        line.lline = {bad, bad, bad, bad};
        line.y1 = bad;
        EXPECT_EQ(setdragmod(Pointer(), &line, 100, 100).dragmod, 0);
    }
}

TEST(HandleZones, SelectionResizeHandles) {
    const TRect rre{100, 100, 200, 160};
    const SelectionHandleHit h = setdragmod2(Pointer(), true, rre, 203, 162);
    EXPECT_EQ(h.dragmod2, 4);
    EXPECT_EQ(h.ausx, 3);
    EXPECT_EQ(h.ausy, 2);
    EXPECT_EQ(h.cursor, 4);
    EXPECT_EQ(setdragmod2(Pointer(1), true, rre, 150, 100).cursor, 7);
    EXPECT_EQ(setdragmod2(Pointer(), true, rre, 204, 160).dragmod2, 0);
    // Missed: the cursor stays unless the page is turned.
    EXPECT_FALSE(setdragmod2(Pointer(), true, rre, 150, 130).cursor.has_value());
    EXPECT_EQ(setdragmod2(Pointer(2), true, rre, 150, 130).cursor, cursor::kArrowSystem);
    // No selection, or another tool: nothing.
    EXPECT_EQ(setdragmod2(Pointer(), false, rre, 100, 100).dragmod2, 0);
    EXPECT_EQ(setdragmod2(HandleView{}, true, rre, 100, 100).dragmod2, 0);
}

TEST(HandleZones, RotateModeZones) {
    const TRect rre{100, 100, 200, 160};  // middles 150, 130
    struct Case {
        int32_t x, y, dragmod2, ausx, ausy, cursor, turnedcursor;
    };
    for (const Case& k : {
             Case{150, 130, 10, 50, 30, -3, -3},     // the centre
             Case{150, 110, 12, 50, 10, -9, -7},     // top skew, 13 deep inside
             Case{142, 157, 13, 42, 57, -9, -7},     // bottom skew
             Case{97, 130, 14, -3, 30, -7, -9},      // left skew, 3 outside
             Case{203, 138, 15, 103, 38, -7, -9},    // right skew, 3 outside
             Case{97, 97, 11, -3, -3, 1110, 1110},   // rotate: top-left
             Case{190, 105, 11, -10, 5, 1110, 1110}, // top-right grabs its own corner
             Case{110, 150, 11, 10, -10, 1110, 1110},
             Case{195, 155, 11, -5, -5, 1110, 1110},
             Case{125, 130, 0, 0, 0, 0, 0},          // inside, on no handle
         }) {
        const SelectionHandleHit h = setdragmod3(Pointer(), true, rre, 150, 130, k.x, k.y);
        EXPECT_EQ(h.dragmod2, k.dragmod2) << k.x << "," << k.y;
        EXPECT_EQ(h.ausx, k.ausx) << k.x << "," << k.y;
        EXPECT_EQ(h.ausy, k.ausy) << k.x << "," << k.y;
        if (k.dragmod2 == 0) {
            EXPECT_FALSE(h.cursor.has_value());
        } else {
            EXPECT_EQ(h.cursor, k.cursor);
            EXPECT_EQ(setdragmod3(Pointer(1), true, rre, 150, 130, k.x, k.y).cursor, k.turnedcursor);
        }
    }
    // The centre beats a skew or rotate zone it lies in.
    EXPECT_EQ(setdragmod3(Pointer(), true, rre, 105, 105, 103, 103).dragmod2, handle::kRotationCentre);
}

}  // namespace
}  // namespace halvora
