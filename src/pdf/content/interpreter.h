// The content interpreter: runs one content stream (a page, a form XObject, a Type3 glyph
// procedure or an appearance stream) through the operator handlers and replaces the page's
// records in a destination list by the page objects it made.
#pragma once

#include "foundation/dyna_array.h"
#include "model/page_object.h"

#include <cstdint>
#include <vector>

namespace halvora {

class DocumentState;
struct TInterpState;

// sbuf/slen: the content (slen is clamped to the bytes present); both may be replaced during the
// run when a form XObject is split into the content. thepage: 1-based page written into every
// record, 0 for streams of no page. messages: accepted, not consulted. setinitmatrix/initmat: start
// with that CTM instead of the identity. Gtexte: destination list; ltexte: working list, normally
// doc.Ltexte. iscommenttointerpret: an appearance stream (forms are never split into it).
// setcolorfortype3/setcol1/setcol2: start with these stroke and fill colours.
void InterPretPage(DocumentState& doc, std::vector<uint8_t>& sbuf, int32_t& slen, int32_t thepage, bool messages,
                   bool setinitmatrix, const TMatrixx* initmat, TDynaArray<ttext>& Gtexte,
                   TDynaArray<ttext>& ltexte, bool iscommenttointerpret, bool setcolorfortype3, uint32_t setcol1,
                   uint32_t setcol2);

// Offers the newest token of the window to the operator handlers.
void DispatchOperator(TInterpState& st);

// Appends CR LF Q CR LF for every q that no Q closes (extra Q are left alone).
void GleicheSaveundRestoreAus(DocumentState& doc, std::vector<uint8_t>& sbuf, int32_t& slen);

// Drops all interpreted state: the page objects, and every page's interpreted mark.
void deinterpretall(DocumentState& doc);

}  // namespace halvora
