// The page view's gesture state between events: what the press of a multi-click tool placed so
// far, what a press grabbed for the drag that follows, and the selection rectangle with its
// handles. A press sets these fields, the moves read them and the release ends the gesture and
// clears them, so that each gesture ends exactly once.
#pragma once

#include "edit/gestures/press_mapping.h"
#include "model/page_object.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

struct GestureState {
    // Multi-click tools.
    int32_t addpicmode = 0;  // rectangle tools: 0 idle, 1 first corner, 2 second corner, 3 moving
    bool inmeasure = false, measurefinished = false;
    std::vector<std::pair<float, float>> measure;  // x and the distance from the page top, points
    bool inpolyline = false, inpolygon = false, inrevisioncloud = false;
    bool inmarker = false, inpencil = false;
    bool inrectstart = false, inellstart = false, inarrowstart = false, inlinestart = false;
    int32_t linestartx = 0, linestarty = 0;
    bool infreehighlightstart = false;
    int32_t freehighlightstartx = 0, freehighlightstarty = 0;
    bool inaddbrushcords = false;
    std::vector<PixelPoint> brushcords;
    // Path end points near the pointer while a drawing tool places points (page pixels).
    std::vector<PixelPoint> endpointmarks;
    bool textmarking = false;
    // The reflow limit line being dragged, and its double line as drawn (page pixels).
    FlowLimitHit movingflowlimit = FlowLimitHit::None;
    std::vector<std::pair<PixelPoint, PixelPoint>> flowlines;

    // Two-press page modes: crop (current, odd, even or all pages), fine rotation, page copy.
    bool inpagecrop = false, inpagecropoddpages = false, inpagecropevenpages = false, inpagecropallpages = false;
    int32_t pagecropmode = 0;
    bool inpagefinerot = false;
    int32_t inpagefinerotmode = 0;
    bool inpagecopy = false;
    int32_t pagecopymode = 0;
    bool inpagecropstart = false, inpagefinerotstart = false, inpagecopystart = false;
    int32_t pagecropstartx = 0, pagecropstarty = 0;

    // Hand tool.
    bool ziehen = false;
    int32_t ziehvert = 0, ziehhorz = 0, ziehx = 0, ziehy = 0;

    bool wasadoubleclick = false;
    bool inmoveselectedobjectsSpecial = false;

    // What a pointer press grabbed.
    int32_t draging = 0;  // 1: an annotation handle drag
    bool canstartdragcomment = false;
    int32_t canstartdragcommentx = 0, canstartdragcommenty = 0;
    bool inmoveselectedobjects = false;
    bool incanmoveselectedobjects = false;
    int32_t moveselectedobjectsstartx = 0, moveselectedobjectsstarty = 0;
    int32_t inmoveselecteddragmod2 = 0;  // the selection handle, 9 for a move
    TRect inmoveselectedglobalrre, inmoveselectedglobalrrenew;
    int32_t inmoveselectedRotXstart = 0, inmoveselectedRotYstart = 0;
    float inmoveselectedRotwink = 0;
    bool haswink = false;  // the last rotate preview had an angle
    bool indragLinePoint = false;
    int32_t LineObj = -1;
    int32_t vertexpart = 2;  // 0 first control point, 1 second, 2 end point
    int32_t LineDragStartx = 0, LineDragStarty = 0, Lineoldx = 0, Lineoldy = 0;
    float LineOldDoubleX = 0, LineOldDoubleY = 0;
    bool inzeigerselect = false;
    int32_t zeigerselectstartx = 0, zeigerselectstarty = 0;

    // The global selection: its rectangle in page pixels on page globalrrepage, rotate mode and
    // the rotation centre.
    bool globalselected = false;
    TRect globalrre;
    bool inmoveselectedrotate = false;
    int32_t inmoveselectedRotX = 0, inmoveselectedRotY = 0;

    // The angle text of a rotation preview (UTF-8), empty otherwise.
    std::string angletext;

    // The last hit tests: the handles under the pointer and the grab offset.
    int32_t dragmod = 0;   // of the selected annotation
    int32_t dragmod2 = 0;  // of the selection rectangle
    int32_t ausx = 0, ausy = 0;
    float opointx = 0, opointy = 0, opointx2 = 0, opointy2 = 0;
    int32_t inknrtodrag = 0;
    int32_t grabbedhandle = 0;  // the annotation handle pressed (dragmod shows it as now mirrored)
    bool annotmoved = false;
    bool* ischeckedpointer = nullptr;

    // The pointer's last place during a drag (page pixels) and whether it moved since the press.
    int32_t dragx = 0, dragy = 0;
    bool dragmoved = false;
    // An editing release on a page whose content was not decoded says so once per gesture.
    bool undecodedreported = false;
};

}  // namespace halvora
