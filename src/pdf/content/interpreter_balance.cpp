// Balancing q and Q of a form XObject's content before it is spliced into a page, so that the
// form's graphics state cannot leak into the page content behind it.
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "model/file_buffer.h"

#include <algorithm>
#include <string>

namespace halvora {

void GleicheSaveundRestoreAus(DocumentState& doc, std::vector<uint8_t>& sbuf, int32_t& slen) {
    FileBuffer& fb = doc.fb;
    slen = static_cast<int32_t>(std::clamp<int64_t>(slen, 0, std::min<int64_t>(static_cast<int64_t>(sbuf.size()),
                                                                                 FileBuffer::kMaxLength)));
    int64_t saves = 0;
    int64_t restores = 0;
    {
        const LexerRedirect redirect(fb, sbuf.data(), slen);
        while (fb.fpos < fb.flen && !doc.BreakingNow) {
            const std::string token = fb.ReadContentOperand();
            if (token == "q") ++saves;
            if (token == "Q") ++restores;
        }
    }

    const int64_t missing = saves - restores;
    if (missing <= 0 || slen + 5 * missing > FileBuffer::kMaxLength) return;
    sbuf.resize(static_cast<size_t>(slen));
    sbuf.reserve(static_cast<size_t>(slen + 5 * missing));
    for (int64_t i = 0; i < missing; ++i) sbuf.insert(sbuf.end(), {13, 10, 'Q', 13, 10});
    slen = static_cast<int32_t>(sbuf.size());
}

}  // namespace halvora
