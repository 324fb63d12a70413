// The SVG elements of one page object: a path with its stroke and fill, or a text run. Each
// element is one line without its line end; y is turned by the page's top edge (H - y).
#pragma once

#include "model/page_object.h"

#include <string>
#include <string_view>

namespace halvora {

// The path element of a path record, or an empty text when the record is neither filled nor
// stroked.
// Appends ` name="value"` to an element being written (the value already escaped).
void AppendSvgAttribute(std::string& out, std::string_view name, std::string_view value);

std::string SvgPathElement(const ttext& t, float top);

// Paint that replaces a record's colours in its path element: a gradient's "url(#id)" or "none";
// an empty value keeps the record's colour.
struct SvgPaint {
    std::string fill, stroke;
};

// The same element appended to `out`; false, with nothing appended, where SvgPathElement is empty.
bool AppendSvgPathElement(std::string& out, const ttext& t, float top, const SvgPaint* paint = nullptr);

// The path data (the value of d) of a path record.
void AppendSvgPathData(std::string& out, const ttext& t, float top);

// How a text element is painted otherwise than in its record's colour: by a gradient ("url(#id)"
// as fill), or by what it clips (an id by which a clip path uses its glyphs, and the glyphs
// themselves left clear: fill-opacity 0). Empty values keep the element as it is.
struct SvgTextPaint {
    std::string fill;
    std::string id;
    bool clear = false;
};

// The text element of a text record whose characters (as drawn, from the left) and font name are
// given. Turned text carries a rotate() transform about the start of its base line, and
// right-to-left letters are written in the order they are read (TextInReadingOrder), so that a reader
// shows the text as the page draws it.
std::string SvgTextElement(const ttext& t, float top, std::u16string_view fontname, std::u16string_view text,
                           const SvgTextPaint* paint = nullptr);

// The transform that takes the drawing's coordinates into those of the text element of t (the
// inverse of its turn, followed by a blank), empty for text that is not turned: a gradient of
// the page's coordinates that fills the element goes through it first.
std::string SvgTextUnturn(const ttext& t, float top);

}  // namespace halvora
