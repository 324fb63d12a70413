// A page interpreted for a reader that takes each record as it is made (the text export of a
// whole document), so that a long page's records are never all held at once.
#pragma once

#include "foundation/dyna_array.h"
#include "model/page_object.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace halvora {

class DocumentState;

// Offered each record of a run once it is finished: when the next record is begun, and the last
// one when the run ends. True when the reader has taken what it needs and the record may go; its
// place in the list is then used for the next record, so the list keeps only the records the reader
// left there. The records offered are finished: no operator changes a record once it has begun
// another.
using RecordSink = std::function<bool(ttext&)>;

// InterPretPage of a page's content into doc.texte (working list doc.Ltexte), with no matrix or
// colours given, each finished record offered to sink.
void InterPretPageInto(DocumentState& doc, std::vector<uint8_t>& sbuf, int32_t& slen, int32_t thepage,
                       const RecordSink& sink);

// The same for content met outside a painting (a form's) on page thepage, into list, with initmat
// as the starting matrix when given.
void InterPretContentInto(DocumentState& doc, std::vector<uint8_t>& sbuf, int32_t& slen, int32_t thepage,
                          const TMatrixx* initmat, TDynaArray<ttext>& list, const RecordSink& sink);

}  // namespace halvora
