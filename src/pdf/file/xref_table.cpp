// Look-up of objects through the cross-reference table and the check of the table against the
// bytes of the file.
#include "pdf/file/xref_table.h"

#include "model/document_state.h"
#include "model/token_view.h"
#include "pdf/file/xref_streams_in_place.h"
#include "platform/resident_pages.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace halvora {

namespace {

constexpr int32_t kMovePosition = -9999;
// The check reads a header all over the file: the file's pages read so far are given back after
// this many, so that it holds a few of them at a time, not the whole file.
constexpr uint32_t kHeadersBetweenFileDrops = 1024;

// True when p is a position inside the file buffer, where a header can stand.
bool InsideBuffer(const FileBuffer& fb, int64_t p) { return p >= 0 && p < fb.flen; }

}  // namespace

bool TokenToInt(std::string_view token, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    if (i == token.size()) return false;
    int64_t v = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

std::optional<int32_t> TokenAsInt(std::string_view token) {
    int32_t v = 0;
    if (!TokenToInt(token, v)) return std::nullopt;
    return v;
}

namespace {

// An object header as writers lay it out, "12 0 obj" with single spaces and the keyword ended by
// white space or a delimiter that opens the object, read from its bytes: the object number, as
// reading its three tokens gives it, and where the keyword ends. Nothing for any other text, which
// is read by tokens.
struct PlainHeader {
    int32_t number = 0;
    int32_t keywordEnd = 0;
};

std::optional<PlainHeader> PlainHeaderAt(const FileBuffer& fb, int32_t pos) {
    const int64_t flen = fb.flen;
    int64_t p = pos;
    const auto digits = [&](int max, int64_t& value) {
        const int64_t start = p;
        while (p < flen && p - start < max && fb.fi[p] >= '0' && fb.fi[p] <= '9') value = value * 10 + (fb.fi[p++] - '0');
        return p > start && p < flen && fb.fi[p] == ' ';
    };
    int64_t n = 0, g = 0;
    if (!digits(10, n) || n > std::numeric_limits<int32_t>::max()) return std::nullopt;
    ++p;
    if (!digits(5, g)) return std::nullopt;
    ++p;
    if (p + 3 >= flen || fb.fi[p] != 'o' || fb.fi[p + 1] != 'b' || fb.fi[p + 2] != 'j') return std::nullopt;
    const uint8_t after = fb.fi[p + 3];
    if (after != ' ' && after != '\n' && after != '\r' && after != '\t' && after != '<' && after != '[') return std::nullopt;
    return PlainHeader{static_cast<int32_t>(n), static_cast<int32_t>(p + 3)};
}

}  // namespace

bool findobjstart(DocumentState& doc, int32_t obj, int32_t gen) {
    FileBuffer& fb = doc.fb;
    if (obj == kMovePosition) {
        // A recorded position; keep the lexer inside what was read.
        fb.SetLexPos(std::clamp(gen, int32_t{0}, std::max(fb.flen, int32_t{0})));
        return true;
    }
    if (obj <= 0 || obj > kMaxObjectNumber) return false;
    XRefState& x = doc.xref;
    // An object the table does not hold sends for the scan; one an update freed stays freed.
    const auto missing = [&x, obj] {
        return obj >= x.aobs() || (!x.objs[static_cast<size_t>(obj)].inuse && !x.objs[static_cast<size_t>(obj)].freed);
    };
    if (missing()) ScanneGanzeDatei(doc, true);
    if (obj >= x.aobs()) return false;
    const TXRefEntry& e = x.objs[static_cast<size_t>(obj)];
    // An object of an object stream is cut out with the stream's others when first asked for.
    if (e.inuse && e.kind == 2) CutObjectStream(doc, e.offset);
    if (!e.inuse || e.kind == 2 || !InsideBuffer(fb, e.offset)) return false;
    fb.SetLexPos(e.offset);
    // Past the header "n g obj"; nothing of it is kept. A header laid out as writers write it is
    // passed over at once, and the lexer left past the white space after it, as its tokens leave it:
    // every page is looked up several times during an opening.
    if (const std::optional<PlainHeader> header = PlainHeaderAt(fb, e.offset)) {
        int32_t p = header->keywordEnd;
        while (p < fb.flen && (token_bytes::kPlainClasses[fb.fi[p]] & token_bytes::kWhiteClass)) ++p;
        fb.fpos = p == fb.flen ? fb.flen + 1 : p;
        return true;
    }
    std::string scratch;
    for (int k = 0; k < 3; ++k) ReadTokenView(fb, scratch);
    return true;
}

void CheckXRefTable(DocumentState& doc) {
    FileBuffer& fb = doc.fb;
    XRefState& x = doc.xref;
    const int32_t saved = fb.GetLexPos();
    std::string scratch;
    const std::span<const uint8_t> file = fb.FileBytes();
    uint32_t headers = 0;
    for (int32_t i = x.Next(1); i < x.aobs(); i = x.Next(i + 1)) {
        TXRefEntry& e = x.objs[static_cast<size_t>(i)];
        if (!e.inuse || e.kind == 2) continue;
        if (++headers % kHeadersBetweenFileDrops == 0) DropResidentFilePages(file.data(), file.size());
        int32_t n = 0;
        int32_t g = 0;
        bool isHeader = false;
        // An offset outside the buffer is as broken as one that finds no number; a header is
        // "n g obj" in full ("4 0 xbj" starts no object).
        if (InsideBuffer(fb, e.offset)) {
            if (const std::optional<PlainHeader> plain = PlainHeaderAt(fb, e.offset)) {
                n = plain->number;
                isHeader = true;
            } else {
                fb.SetLexPos(e.offset);
                isHeader = TokenToInt(ReadTokenView(fb, scratch), n) && TokenToInt(ReadTokenView(fb, scratch), g) &&
                           ReadTokenView(fb, scratch) == "obj";
            }
        }
        if (isHeader && n == i) continue;
        // Offset 0 is the file's header, never an object: such a row is a writer's way of
        // leaving a number unused, and other readers take the object as null. The rest of the
        // table may still be sound, so checking goes on; a look-up of the number still scans.
        if (e.offset == 0) {
            e.inuse = false;
            continue;
        }
        ScanneGanzeDatei(doc, true);
        break;
    }
    fb.SetLexPos(saved);
}

}  // namespace halvora
