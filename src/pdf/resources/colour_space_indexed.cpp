// The lookup table of an Indexed colour space.
#include "pdf/resources/colour_space_indexed.h"

#include "model/document_state.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/colour_space_record.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace halvora {

namespace {

// A hexadecimal lookup is at most 256 entries of four bytes, written with blanks: a generous cap
// on the text joined from its tokens.
constexpr size_t kMaxHexText = 1 << 20;

void StorePalette(TTColor& color, std::vector<uint8_t> bytes) {
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) bytes.clear();
    color.rpal = std::move(bytes);
    color.rpallen = static_cast<int32_t>(color.rpal.size());
}

void ReadLiteralLookup(TTColor& color, const std::string& token) {
    const std::u16string text = konvertSlash(UnwrapLiteralString(token));
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    for (const char16_t c : text) bytes.push_back(c == kDecodedZero ? 0 : static_cast<uint8_t>(c & 0xFF));
    StorePalette(color, std::move(bytes));
}

// Tokens are joined until the text ends with ">"; then pairs of digits after "<".
void ReadHexLookup(FileBuffer& fb, TTColor& color, std::string text) {
    while (text.back() != '>' && text.size() < kMaxHexText && fb.fpos <= fb.flen) {
        const std::string t = fb.ReadToken();
        if (t.empty()) break;
        text += t;
    }
    // Blanks between the digits are no digits.
    std::string digits;
    for (size_t i = 1; i < text.size() && text[i] != '>'; ++i) {
        if (!std::isspace(static_cast<unsigned char>(text[i]))) digits += text[i];
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
        const int high = HexDigitValue(static_cast<uint8_t>(digits[i]));
        const int low = i + 1 < digits.size() ? HexDigitValue(static_cast<uint8_t>(digits[i + 1])) : 0;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    StorePalette(color, std::move(bytes));
}

void ReadLookupDictionaryEntry(DocumentState& doc, TTColor& color, const TDirEntry& e) {
    const std::string& key = EntryToken(e, 0);
    FileBuffer& fb = doc.fb;
    if (key == "/Filter" && e.tokens.size() >= 2) {
        color.palfiltersetted = true;
        if (!IsReferenceEntry(e)) {
            color.palfilters = FilterNamesFromEntry(e.tokens);
            return;
        }
        const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
        if (!pos) return;
        const int32_t saved = fb.GetLexPos();
        fb.SetLexPos(*pos);
        std::vector<std::string> tokens;
        for (int i = 0; i < 101 && fb.fpos <= fb.flen; ++i) {
            tokens.push_back(fb.ReadToken());
            if (tokens.back() == "endobj") break;
        }
        fb.SetLexPos(saved);
        color.palfilters = FilterNamesFromObject(tokens);
    } else if (key == "/Length") {
        if (const std::optional<int32_t> length = IntegerEntryValue(doc, e)) {
            color.pallen = *length;
            color.pallensetted = true;
        }
    }
}

// A lookup stream: its dictionary gives /Filter and /Length, then the bytes are decoded.
bool ReadStreamLookup(DocumentState& doc, TTColor& color) {
    FileBuffer& fb = doc.fb;
    const auto pos = ObjectPosition(doc, color.indexobj, color.indexgen);
    if (!pos) return true;  // a missing object leaves the record as it is
    fb.SetLexPos(*pos);
    ParsedObjectStack parse;
    VisitDictionaryEntries(parse, fb, [&](const TDirEntry& e) { ReadLookupDictionaryEntry(doc, color, e); });
    if (!color.pallensetted || color.pallen < 0 || fb.ReadToken() != "stream") return true;
    const int64_t available = std::max<int64_t>(0, int64_t{fb.flen} - fb.GetLexPos());
    std::vector<uint8_t> data(static_cast<size_t>(std::min<int64_t>(color.pallen, available)));
    if (!data.empty()) fb.ReadLexBytes(data.data(), static_cast<int32_t>(data.size()));
    if (color.palfiltersetted && !data.empty()) {
        const FilterChainResult r = ApplyStreamFilters(data, color.palfilters);
        if (r.status == FilterChainStatus::Unsupported) {
            doc.services().progress.status(UnsupportedFilterLine(doc.translation.LanguageMessage(10), r.filter,
                                                                 doc.translation.LanguageMessage(19)));
            return true;
        }
        if (r.status != FilterChainStatus::Decoded) return true;
    }
    StorePalette(color, std::move(data));
    return true;
}

}  // namespace

void ReadIndexedLookup(DocumentState& doc, TTColor& color) {
    FileBuffer& fb = doc.fb;
    const std::string hival = fb.ReadToken();
    color.readpal = false;
    if (!TokenToInt(hival, color.indexcount)) {
        color.indexobj = color.indexgen = color.indexcount = 0;
        return;
    }
    const std::string t = fb.ReadToken();
    if (t.starts_with("(")) {
        ReadLiteralLookup(color, t);
    } else if (t.starts_with("<")) {
        ReadHexLookup(fb, color, t);
    } else if (TokenToInt(t, color.indexobj) && TokenToInt(fb.ReadToken(), color.indexgen)) {
        fb.ReadToken();  // "R"
        if (!ReadStreamLookup(doc, color)) color.indexobj = color.indexgen = color.indexcount = 0;
    } else {
        color.indexobj = color.indexgen = color.indexcount = 0;
    }
}

}  // namespace halvora
