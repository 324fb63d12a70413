// The XObject, inline image, ExtGState and marked-content operators. They arrive with the picture
// and resource records; until then only an inline image is stepped over, so that its data is
// never read as operators.
#include "pdf/content/xobject_operators.h"

#include "app/document_state.h"
#include "pdf/content/interpreter_state.h"

namespace halvora {

namespace {

bool IsImageEndSeparator(uint8_t c) { return c == 13 || c == 10 || c == ' ' || c == 0; }
bool IsLineEndOrBlank(uint8_t c) { return c == 13 || c == 10 || c == ' '; }

// From the first data byte: the position after the separator that follows "EI", or the end.
int32_t InlineImageEnd(const FileBuffer& fb, int32_t from) {
    for (int32_t i = from; i + 1 < fb.flen; ++i) {
        if (fb.fi[i] != 'E' || fb.fi[i + 1] != 'I') continue;
        if (i + 2 >= fb.flen) return fb.flen;
        const uint8_t after = fb.fi[i + 2];
        if (IsImageEndSeparator(after) || (after == 12 && i > from && IsLineEndOrBlank(fb.fi[i - 1]))) return i + 3;
    }
    return fb.flen;
}

}  // namespace

void XObjectOperator(TInterpState&) {}

void InlineImageOperator(TInterpState& st) {
    FileBuffer& fb = st.doc.fb;
    while (fb.fpos < fb.flen) {
        const int32_t start = fb.fpos;
        if (fb.ReadToken() == "ID") {
            // The data begins after the one separator byte behind "ID".
            fb.fpos = InlineImageEnd(fb, start + 3);
            return;
        }
        if (fb.fpos <= start) fb.fpos = start + 1;
    }
}

void ExtGStateOperator(TInterpState&) {}
void BeginMarkedContentOperator(TInterpState&) {}
void BeginPropertiesContentOperator(TInterpState&) {}
void EndMarkedContentOperator(TInterpState&) {}

}  // namespace halvora
