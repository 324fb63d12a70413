// Look-up of objects through the cross-reference table and the check of the table against the
// bytes of the file.
#include "pdf/file/xref_table.h"

#include "model/document_state.h"
#include "model/token_view.h"
#include "pdf/file/file_window.h"
#include "pdf/file/xref_streams_in_place.h"
#include "platform/mapped_file_reads.h"
#include "platform/resident_pages.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvora {

namespace {

constexpr int32_t kMovePosition = -9999;
// The check reads headers that are not laid out as writers write them from the file's mapping, all
// over the file: the file's pages read so far are given back after this many, so that it holds a
// few of them at a time, not the whole file.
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

// The most bytes PlainHeaderAt looks at: ten digits, five digits, "obj", the byte after each.
constexpr size_t kPlainHeaderReach = 21;

// The header at the start of bytes, which hold the file from there on: all of it, or at least
// kPlainHeaderReach bytes of it.
std::optional<PlainHeader> PlainHeaderAt(std::span<const uint8_t> bytes) {
    const size_t size = bytes.size();
    size_t p = 0;
    const auto digits = [&](size_t max, int64_t& value) {
        const size_t start = p;
        while (p < size && p - start < max && bytes[p] >= '0' && bytes[p] <= '9') value = value * 10 + (bytes[p++] - '0');
        return p > start && p < size && bytes[p] == ' ';
    };
    int64_t n = 0, g = 0;
    if (!digits(10, n) || n > std::numeric_limits<int32_t>::max()) return std::nullopt;
    ++p;
    if (!digits(5, g)) return std::nullopt;
    ++p;
    if (p + 3 >= size || bytes[p] != 'o' || bytes[p + 1] != 'b' || bytes[p + 2] != 'j') return std::nullopt;
    const uint8_t after = bytes[p + 3];
    if (after != ' ' && after != '\n' && after != '\r' && after != '\t' && after != '<' && after != '[') return std::nullopt;
    return PlainHeader{static_cast<int32_t>(n), static_cast<int32_t>(p + 3)};
}

}  // namespace

namespace {

// findobjstart with the header's bytes from header(offset): the file from there on, at least
// kPlainHeaderReach bytes of it.
template <typename HeaderBytes>
bool FindObjectStart(DocumentState& doc, int32_t obj, int32_t gen, HeaderBytes&& header) {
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
    const std::span<const uint8_t> bytes = header(e.offset);
    if (const std::optional<PlainHeader> plain = PlainHeaderAt(bytes)) {
        int32_t p = e.offset + plain->keywordEnd;
        const auto byte = [&](int32_t at) {
            const auto i = static_cast<size_t>(at - e.offset);
            return i < bytes.size() ? bytes[i] : fb.fi[at];
        };
        while (p < fb.flen && (token_bytes::kPlainClasses[byte(p)] & token_bytes::kWhiteClass)) ++p;
        fb.fpos = p == fb.flen ? fb.flen + 1 : p;
        return true;
    }
    std::string scratch;
    for (int k = 0; k < 3; ++k) ReadTokenView(fb, scratch);
    return true;
}

}  // namespace

bool findobjstart(DocumentState& doc, int32_t obj, int32_t gen) {
    const FileBuffer& fb = doc.fb;
    return FindObjectStart(doc, obj, gen, [&fb](int32_t offset) {
        return std::span<const uint8_t>(fb.fi + offset, static_cast<size_t>(fb.flen - offset));
    });
}

bool findobjstart(DocumentState& doc, int32_t obj, int32_t gen, FileWindow& window) {
    const FileBuffer& fb = doc.fb;
    const std::span<const uint8_t> file = window.file();
    // The lexer pointed elsewhere, or at a file that has grown since: read as ever.
    if (fb.fi != file.data() || static_cast<size_t>(std::max(fb.flen, int32_t{0})) != file.size()) {
        return findobjstart(doc, obj, gen);
    }
    return FindObjectStart(doc, obj, gen, [&window](int32_t offset) {
        return window.At(static_cast<size_t>(offset), kPlainHeaderReach);
    });
}

namespace {

// What the bytes at an entry's offset say of the entry.
enum class HeaderVerdict : uint8_t {
    NamesIt,       // a header of the entry's number
    Wrong,         // outside the buffer, or a plain header of another number
    ReadByTokens,  // no header as writers lay it out: to be read token by token
};

// An offset outside the buffer is as broken as one that finds no number.
HeaderVerdict PlainVerdict(const FileBuffer& fb, FileWindow& window, int32_t offset, int32_t number) {
    if (!InsideBuffer(fb, offset)) return HeaderVerdict::Wrong;
    const std::optional<PlainHeader> plain = PlainHeaderAt(window.At(static_cast<size_t>(offset), kPlainHeaderReach));
    if (!plain) return HeaderVerdict::ReadByTokens;
    return plain->number == number ? HeaderVerdict::NamesIt : HeaderVerdict::Wrong;
}

// A header is "n g obj" in full ("4 0 xbj" starts no object).
bool TokensName(FileBuffer& fb, int32_t offset, int32_t number) {
    std::string scratch;
    int32_t n = 0;
    int32_t g = 0;
    fb.SetLexPos(offset);
    return TokenToInt(ReadTokenView(fb, scratch), n) && TokenToInt(ReadTokenView(fb, scratch), g) &&
           ReadTokenView(fb, scratch) == "obj" && n == number;
}

}  // namespace

void CheckXRefTable(DocumentState& doc) {
    FileBuffer& fb = doc.fb;
    XRefState& x = doc.xref;
    const int32_t saved = fb.GetLexPos();
    struct Listed {
        int32_t offset;
        int32_t number;
        HeaderVerdict verdict;
    };
    const auto checked = [&x](int32_t i) {
        const TXRefEntry& e = x.objs[static_cast<size_t>(i)];
        return e.inuse && e.kind != 2;
    };
    size_t count = 0;
    for (int32_t i = x.Next(1); i < x.aobs(); i = x.Next(i + 1)) count += checked(i) ? 1 : 0;
    std::vector<Listed> listed;
    listed.reserve(count);
    for (int32_t i = x.Next(1); i < x.aobs(); i = x.Next(i + 1)) {
        if (checked(i)) listed.push_back({x.objs[static_cast<size_t>(i)].offset, i, HeaderVerdict::Wrong});
    }
    // Headers as writers lay them out are told from their bytes, read in file order.
    const auto byOffset = [](const Listed& a, const Listed& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.number < b.number;
    };
    const bool inFileOrder = std::is_sorted(listed.begin(), listed.end(), byOffset);
    if (!inFileOrder) std::sort(listed.begin(), listed.end(), byOffset);
    {
        // Read from the file itself, block by block in file order.
        FileWindow window(std::span<const uint8_t>(fb.fi, static_cast<size_t>(std::max(fb.flen, int32_t{0}))));
        for (Listed& l : listed) l.verdict = PlainVerdict(fb, window, l.offset, l.number);
    }
    if (!inFileOrder) {
        std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.number < b.number; });
    }
    // The table in number order: the first wrong entry has it rebuilt by the scan.
    uint32_t readByTokens = 0;
    const std::span<const uint8_t> file = fb.FileBytes();
    for (const Listed& l : listed) {
        if (l.verdict == HeaderVerdict::NamesIt) continue;
        if (l.verdict == HeaderVerdict::ReadByTokens) {
            if (++readByTokens % kHeadersBetweenFileDrops == 0) DropResidentFilePages(file.data(), file.size());
            if (TokensName(fb, l.offset, l.number)) continue;
        }
        // Offset 0 is the file's header, never an object: such a row is a writer's way of
        // leaving a number unused, and other readers take the object as null. The rest of the
        // table may still be sound, so checking goes on; a look-up of the number still scans.
        if (l.offset == 0) {
            x.objs[static_cast<size_t>(l.number)].inuse = false;
            continue;
        }
        ScanneGanzeDatei(doc, true);
        break;
    }
    fb.SetLexPos(saved);
}

}  // namespace halvora
