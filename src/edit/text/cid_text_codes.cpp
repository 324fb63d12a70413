/*
 * Translates between a CID font's codes and readable text through cidtexts, which both directions
 * dereference, so ReadsCidTexts has to hold first; an unknown code passes through, but one unknown
 * character makes the way back fail as a whole.
 */
#include "edit/text/cid_text_codes.h"

#include "model/font_state.h"
#include "pdf/file/pdf_string.h"

#include <unordered_map>

namespace halvora {

bool ReadsCidTexts(const TPDFFont* f) {
    return f != nullptr && f->cidfont && f->identitycmap && f->cidtexts && !f->hastounicode;
}

std::u16string CidCodesToText(const TPDFFont& f, std::u16string_view codes, char16_t mark) {
    std::u16string out;
    out.reserve(codes.size());
    for (const char16_t c : codes) {
        // kDecodedZero is looked up as CID 0; without a text it is kept as it came.
        if (c == mark || !f.cidtexts->AppendTo(out, c == kDecodedZero ? 0 : c)) out += c;
    }
    return out;
}

std::optional<std::u16string> TextToCidCodes(const TPDFFont& f, std::u16string_view text, char16_t mark) {
    // The lowest CID of each one-unit text; looked up only for a text to write.
    std::unordered_map<char16_t, char16_t> cids;
    // Runs from 0xFFFD down to 1, so a lower CID overwrites a higher one with the same text and
    // the lowest stays.
    for (uint32_t cid = 0xFFFE; cid-- > 1;) {
        if (!f.cidtexts->Has(cid)) continue;
        const std::u16string t = f.cidtexts->Text(cid);
        if (t.size() == 1) cids[t[0]] = static_cast<char16_t>(cid);
    }
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (c == mark) {
            out += c;
            continue;
        }
        const auto it = cids.find(c);
        if (it == cids.end()) return std::nullopt;
        out += it->second;
    }
    return out;
}

}  // namespace halvora
