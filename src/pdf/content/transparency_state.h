// The transparency in force while content is read: each gs operator changes only the entries its
// dictionary names (fill and stroke alpha, blend mode, soft mask), so a mask set by one state
// stays under the alpha of the next, until Q puts the earlier values back.
#pragma once

#include "model/page_object.h"

#include <cstdint>

namespace halvora {

class DocumentState;

// Applies graphics state number n (1-based), set under the CTM ctm, to tr. A state whose
// dictionary is not read yet (or that the editor made) replaces every entry.
void ApplyGStateTransparency(const DocumentState& doc, int32_t n, const TMatrixx& ctm, TTransparency& tr);

// The transparency of graphics state n alone, set under ctm.
TTransparency OwnTransparency(const DocumentState& doc, int32_t n, const TMatrixx& ctm);

// Keeps tr in the record when it is not what the record's own graphics state (gstatenr, gscm)
// gives; records under a single state carry nothing more.
void RecordTransparency(const DocumentState& doc, const TTransparency& tr, ttext& t);

}  // namespace halvora
