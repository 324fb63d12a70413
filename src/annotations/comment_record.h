// The annotation record of a page (TComment) in the form the document opening needs: where the
// annotation's dictionary is, its value and checked state, its calculation order and its lists.
// The annotation subsystem adds the remaining fields when it reads the dictionaries.
#pragma once

#include "foundation/dyna_array.h"

#include <cstdint>
#include <string>

namespace halvora {

// One quadrilateral in page units (the corners in /QuadPoints order).
struct TTextMark {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

// A kid of a form field: by object number, or by the id of a record made after opening.
struct TComKid {
    int32_t flex = 0;
    int32_t obj = 0;
    int32_t gen = 0;
    bool byflex = false;
};

// One choice of a list or combo box: export value and display text.
struct TComOpt {
    std::u16string value;
    std::u16string text;
};

// One vertex of an ink or polygon annotation, inches relative to the rectangle's corner.
struct TInkPoint {
    float x = 0, y = 0;
};

// One appearance stream of an annotation; only what deciding the checked state needs so far.
struct TComAppearance {
    std::u16string statename;  // the state name with its slash; empty when there are no states
};

struct TComment {
    TDynaArray<TTextMark> quads;
    TDynaArray<TComKid> ckids;
    TDynaArray<TComOpt> opts;
    TDynaArray<TComAppearance> apps;
    TDynaArray<TInkPoint> ink;
    double date = 0;          // TDateTime: days since 1899-12-30, local time
    int32_t compos = 0;       // position of the "<<" of an inline dictionary (with compossetted)
    bool compossetted = false;
    int32_t comobj = 0;       // the annotation's object (with comsetted)
    int32_t comgen = 0;
    bool readed = false;      // made from an object reference of the file
    bool comsetted = false;
    std::u16string text;      // field value or annotation text
    bool ischecked = false;   // a check box or radio button is on
    int32_t calcorder = 0;    // 1-based position in the form's calculation order, 0 none
};

// The current local time as a TDateTime; new annotation records are stamped with it.
double NowAsDateTime();

// A new record as every creator makes it: lists empty, date := now.
TComment* AddNewComment(TDynaArray<TComment>& comments);

}  // namespace halvora
