// Form-field widgets drawn by the program: background and border, then the value: text fields
// character by character with alignment, wrapping and rotation, check boxes and radio buttons as
// dingbats, list boxes as rows with a selection bar, combo boxes as the chosen option, push
// buttons as their caption.
#pragma once

#include "render/annotation_view.h"

#include <QPainter>

#include <string>

namespace halvora {

struct PaintSession;
struct TBitmapPart;
struct TComment;

struct FieldPaint {
    PaintSession& s;
    QPainter& p;  // draws whole-page pixels onto bit
    TBitmapPart& bit;
    const AnnotationView& v;
    const TComment& c;
    int32_t button = 0;     // GetBtnType's kind
    std::u16string value;   // the value shown (inherited from the parent field where it sits)
    bool cross = false;     // check boxes show a cross instead of a check mark
    std::u16string face;    // the face of field texts without a font of the document
};

void PaintFormField(const FieldPaint& f);

// The rectangle of a field: the record's rectangle with its edges cut towards zero.
QRect FieldRect(const AnnotationView& v, const TComment& c);

}  // namespace halvora
