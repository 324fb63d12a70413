// Growing a CID TrueType subset by a character: a CID of its own, its glyph, width, Unicode
// text and CID-to-glyph entry (see subset_program.h).
#include "edit/text/subset_program.h"

#include "model/document_state.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

bool CidCovered(const TPDFFont& f, uint32_t cid) {
    if (f.cidwidths && f.cidwidths->present[cid]) return true;
    for (const TToUnicodeRange& r : f.unicoderanges) {
        if (r.fromcode <= cid && cid <= r.tocode) return true;
    }
    const size_t at = size_t{cid} * 2;
    return at + 1 < f.cidtogiddata.size() && (f.cidtogiddata[at] != 0 || f.cidtogiddata[at + 1] != 0);
}

// The CID after the highest one the font uses (widths, Unicode text, glyph map); none past 0xFFFF.
std::optional<uint32_t> NextFreeCid(const TPDFFont& f) {
    int64_t high = 0;
    for (uint32_t cid = 0; cid < 65536; ++cid) {
        if (f.cidwidths->present[cid]) high = cid;
    }
    for (const TToUnicodeRange& r : f.unicoderanges) high = std::max<int64_t>(high, r.tocode);
    for (size_t at = 0; at + 1 < f.cidtogiddata.size(); at += 2) {
        if (f.cidtogiddata[at] != 0 || f.cidtogiddata[at + 1] != 0) high = std::max<int64_t>(high, static_cast<int64_t>(at / 2));
    }
    if (high + 1 > 0xFFFF) return std::nullopt;
    return static_cast<uint32_t>(high + 1);
}

}  // namespace

std::optional<char16_t> AddGlyphToCidSubset(DocumentState& doc, TPDFFont& f, const std::string& psname, char16_t ch) {
    // Codes that are CIDs, and the Type0, CIDFont and descriptor objects of its own.
    if (!f.identitycmap || f.descendantobj <= 0 || f.descendantgen < 0 || !f.descisref || f.descobj <= 0) return std::nullopt;
    if (f.unicoderanges.count == 0 || !f.cidwidths || (f.hascidtogid && !f.cidtogidloaded)) return std::nullopt;
    std::optional<SubsetGlyphCopy> copy = CopyInstalledGlyph(doc, f, psname, ch);
    if (!copy) return std::nullopt;
    const uint16_t g = copy->copied.glyph;
    std::optional<uint32_t> cid;
    if (f.hascidtogid) {
        cid = NextFreeCid(f);
    } else if (!CidCovered(f, g)) {
        cid = g;  // CID and glyph index are one
    }
    if (!cid || *cid > 0xFFFF) return std::nullopt;
    // A Unicode map of the program (readers fall back to it) gets the character too.
    const auto kinds = CharacterMapKinds(copy->program);
    if (std::find(kinds.begin(), kinds.end(), std::pair<uint16_t, uint16_t>{3, 1}) != kinds.end()) {
        MapCodeToGlyph(copy->program, 3, 1, ch, g);
    }
    TToUnicodeRange* r = f.unicoderanges.Insert(0);
    if (!r) return std::nullopt;
    r->fromcode = r->tocode = static_cast<uint16_t>(*cid);
    r->target = ch;
    if (!ReplaceSubsetProgram(doc, f, copy->program)) {
        f.unicoderanges.Delete(0);
        return std::nullopt;
    }
    if (f.hascidtogid) {
        const size_t at = size_t{*cid} * 2;
        if (f.cidtogiddata.size() < at + 2) f.cidtogiddata.resize(at + 2, 0);
        f.cidtogiddata[at] = static_cast<uint8_t>(g >> 8);
        f.cidtogiddata[at + 1] = static_cast<uint8_t>(g & 0xFF);
        f.cidtogidlen = static_cast<int32_t>(f.cidtogiddata.size());
    }
    f.cidwidths->widths[*cid] = static_cast<int16_t>(std::clamp(CopiedGlyphWidth(*copy), -32768.0f, 32767.0f));
    f.cidwidths->present[*cid] = true;
    // The CIDs present in the program: the high bit of the first byte is CID 0.
    if (f.hascidset && f.cidsetloaded) {
        const size_t byte = *cid / 8;
        if (f.cidsetdata.size() <= byte) f.cidsetdata.resize(byte + 1, 0);
        f.cidsetdata[byte] |= static_cast<uint8_t>(0x80u >> (*cid % 8));
        f.cidsetlen = static_cast<int32_t>(f.cidsetdata.size());
    }
    return static_cast<char16_t>(*cid);
}

}  // namespace halvora
