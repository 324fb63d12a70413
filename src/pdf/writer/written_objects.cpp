// Reading back a written file: objects, trailer and reachability.
#include "pdf/writer/written_objects.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace halvora {

namespace {

// Reads a finished PDF back from its bytes and can rewrite it without the objects that its trailer
// does not reach. A scan finds the objects and parses their values into token trees, and a walk
// from the trailer follows the references in those trees. The removal step takes object positions
// from the cross-reference table, copies the reached byte ranges into a new string and builds a
// new table behind them. Object numbers stay the same, so the references inside the copied bytes
// still hold. Scanned stream data are views into the file text, which must outlive them and stay
// unchanged.
bool Space(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The number in front of "gen obj" that ends at `at` (the position of "obj"), -1 when none.
int32_t ObjectNumberBefore(std::string_view f, size_t at) {
    size_t i = at;
    const auto skipSpaces = [&] {
        size_t n = 0;
        while (i > 0 && Space(f[i - 1])) --i, ++n;
        return n;
    };
    const auto digits = [&] {
        size_t end = i;
        while (i > 0 && Digit(f[i - 1])) --i;
        return end - i;
    };
    // Works backwards from "obj": for "12 0 obj" it passes a blank, the 0 and another blank, then
    // stops in front of 12.
    if (skipSpaces() == 0 || digits() == 0 || skipSpaces() == 0) return -1;
    const size_t end = i;
    // Nine digits at most keep the number within int32_t.
    if (digits() == 0 || end - i > 9) return -1;
    // Digits glued to other text, as in "x12 0 obj", are not an object number.
    if (i > 0 && !Space(f[i - 1])) return -1;
    return std::atoi(std::string(f.substr(i, end - i)).c_str());
}

// The keyword `word` at `at` stands alone.
bool KeywordAt(std::string_view f, size_t at, std::string_view word) {
    if (f.substr(at, word.size()) != word) return false;
    const size_t after = at + word.size();
    // The test in front keeps the "stream" inside "endstream" from matching, while ">>stream" is
    // accepted.
    return (at == 0 || Space(f[at - 1]) || f[at - 1] == '>') && (after >= f.size() || !std::isalnum(static_cast<unsigned char>(f[after])));
}

}  // namespace

// With duplicate keys the first one wins, and a last key without a value is ignored. The pointer
// leads into dict and lives no longer than it.
const TokenNode* Entry(const TokenNode& dict, std::string_view key) {
    if (dict.kind != TokenNode::Kind::Dictionary) return nullptr;
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& k = dict.items[i];
        if (k.kind == TokenNode::Kind::Token && !k.tokens.empty() && k.tokens[0] == key) return &dict.items[i + 1];
    }
    return nullptr;
}

// Accepts nullptr, so the result of Entry can be passed straight in.
bool IsName(const TokenNode* node, std::string_view name) {
    return node && node->kind == TokenNode::Kind::Token && !node->tokens.empty() && node->tokens[0] == name;
}

std::vector<ScannedObject> ScanWrittenObjects(std::string_view f) {
    std::vector<ScannedObject> objects;
    size_t pos = 0;
    while (true) {
        const size_t at = f.find("obj", pos);
        if (at == std::string_view::npos) break;
        pos = at + 3;
        if (at + 3 < f.size() && std::isalnum(static_cast<unsigned char>(f[at + 3]))) continue;
        const int32_t num = ObjectNumberBefore(f, at);
        // The "obj" inside "endobj" ends here as well, since no blank stands in front of it.
        if (num < 0) continue;
        // The body ends at "stream" or "endobj", whichever comes first.
        size_t streamAt = f.find("stream", pos), endAt = f.find("endobj", pos);
        while (streamAt != std::string_view::npos && !KeywordAt(f, streamAt, "stream")) streamAt = f.find("stream", streamAt + 1);
        // npos is the largest size_t, so the minimum picks whichever keyword was found.
        const size_t bodyEnd = std::min(streamAt, endAt);
        if (bodyEnd == std::string_view::npos) break;
        ScannedObject o;
        o.num = num;
        const std::vector<std::string> tokens = TextTokens(std::string(f.substr(pos, bodyEnd - pos)));
        size_t from = 0;
        o.value = ParseTokenValue(tokens, from);
        if (bodyEnd == streamAt && streamAt < endAt) {
            size_t data = streamAt + 6;
            // The line end after the keyword, CR LF or a single LF, is not part of the data.
            if (data < f.size() && f[data] == '\r') ++data;
            if (data < f.size() && f[data] == '\n') ++data;
            size_t stop = std::string_view::npos;
            // A /Length given as a reference is not resolved here; such a stream ends at the next
            // "endstream".
            if (const TokenNode* len = Entry(o.value, "/Length"); len && len->kind == TokenNode::Kind::Token && !len->tokens.empty()) {
                const long long n = std::atoll(len->tokens[0].c_str());
                if (n >= 0 && data + static_cast<size_t>(n) <= f.size()) {
                    size_t e = data + static_cast<size_t>(n);
                    while (e < f.size() && Space(f[e])) ++e;
                    // The length counts only if "endstream" follows it, with white space allowed
                    // between. A correct length lets the data themselves contain "endstream"; a
                    // wrong one falls back to the search.
                    if (f.substr(e, 9) == "endstream") stop = data + static_cast<size_t>(n);
                }
            }
            const size_t endstream = stop != std::string_view::npos ? stop : f.find("endstream", data);
            // A stream without an end stops the scan; the objects found so far are returned.
            if (endstream == std::string_view::npos) break;
            o.stream = true;
            o.data = f.substr(data, endstream - data);
            pos = endstream;
        } else {
            pos = endAt + 6;
        }
        objects.push_back(std::move(o));
    }
    return objects;
}

namespace {

// The depth limit loses nothing from parsed trees, because ParseAt makes no node deeper than it. A
// reference whose number does not parse adds -1, which matches no scanned object.
void CollectReferences(const TokenNode& node, std::vector<int32_t>& out, int depth = 0) {
    if (depth > kMaxTokenTreeDepth) return;
    if (node.kind == TokenNode::Kind::Reference) out.push_back(ReferenceNumber(node));
    for (const TokenNode& item : node.items) CollectReferences(item, out, depth + 1);
}

struct TableRow {
    int32_t num = 0;
    size_t offset = 0;
};

// The in-use rows of the classic table at `at` ("xref", then sections of a first number, a count
// and that many rows) and the number of rows; nullopt when it cannot be read or a row points
// outside the objects.
std::optional<std::vector<TableRow>> ReadTable(std::string_view f, size_t at, size_t& end, int32_t& size) {
    std::vector<TableRow> rows;
    const std::vector<std::string> tokens = TextTokens(std::string(f.substr(at, f.find("trailer", at) - at)));
    if (tokens.empty() || tokens[0] != "xref") return std::nullopt;
    size_t i = 1;
    while (i + 1 < tokens.size()) {
        const long first = std::atol(tokens[i].c_str()), count = std::atol(tokens[i + 1].c_str());
        i += 2;
        // Each row is three tokens, so this check keeps the row loop inside the list. The cap on
        // object numbers also bounds the size of the later offset table.
        if (first < 0 || count < 0 || first + count > (1L << 23) || i + 3 * static_cast<size_t>(count) > tokens.size()) {
            return std::nullopt;
        }
        // Free rows count here too: sections "0 1" and "3 2" give 5, one more than the highest
        // number, 4.
        size = std::max(size, static_cast<int32_t>(first + count));
        for (long k = 0; k < count; ++k, i += 3) {
            if (tokens[i + 2] != "n") continue;
            const long long offset = std::atoll(tokens[i].c_str());
            // Objects must lie in front of the table. An offset above 0 also leaves 0 free to mean
            // "not kept" in DropUnreachableObjects.
            if (offset <= 0 || static_cast<size_t>(offset) >= at) return std::nullopt;
            rows.push_back({static_cast<int32_t>(first + k), static_cast<size_t>(offset)});
        }
    }
    end = f.find("trailer", at);
    return rows;
}

std::string Row(size_t offset, int32_t generation, char kind) {
    char row[32];  // room for any generation, though written ones have five digits
    // A row has the 20 bytes the format fixes: ten digits, a blank, five digits, a blank, the kind
    // and CR LF.
    std::snprintf(row, sizeof row, "%010zu %05d %c\r\n", offset, generation, kind);
    return row;
}

}  // namespace

// Works through a list instead of recursing, so long chains of objects do not deepen the call
// stack. Cycles, such as a page and its parent, end at the seen set. A number without an object is
// still part of the result.
std::set<int32_t> ObjectsTheTrailerReaches(const TokenNode& trailer,
                                           const std::map<int32_t, const ScannedObject*>& byNumber) {
    std::set<int32_t> seen;
    std::vector<int32_t> todo;
    CollectReferences(trailer, todo);
    while (!todo.empty()) {
        const int32_t n = todo.back();
        todo.pop_back();
        if (!seen.insert(n).second) continue;
        const auto it = byNumber.find(n);
        if (it != byNumber.end()) CollectReferences(it->second->value, todo);
    }
    return seen;
}

TokenNode WrittenTrailer(std::string_view file) {
    const size_t trailer = file.rfind("trailer");
    if (trailer == std::string_view::npos) return {};
    const std::vector<std::string> tokens = TextTokens(std::string(file.substr(trailer + 7)));
    size_t from = 0;
    // Parsing stops after one value, so the startxref part behind the dictionary is ignored.
    return ParseTokenValue(tokens, from);
}

bool DropUnreachableObjects(std::string& file) {
    // All views and scanned objects refer to the bytes of file, so the result is built in a
    // separate string and file is replaced last.
    const std::string_view f = file;
    const size_t startxref = f.rfind("startxref");
    if (startxref == std::string_view::npos) return false;
    const long long at = std::atoll(std::string(f.substr(startxref + 9, 24)).c_str());
    if (at <= 0 || static_cast<size_t>(at) >= startxref) return false;
    const size_t xref = static_cast<size_t>(at);
    size_t trailerAt = 0;
    // Starts at 1 because row 0, the head of the free list, is written in any case.
    int32_t size = 1;
    std::optional<std::vector<TableRow>> rows = ReadTable(f, xref, trailerAt, size);
    const TokenNode trailer = WrittenTrailer(f);
    if (!rows || rows->empty() || trailerAt == std::string_view::npos || trailerAt > startxref ||
        trailer.kind != TokenNode::Kind::Dictionary) {
        return false;
    }
    const std::vector<ScannedObject> objects = ScanWrittenObjects(f);
    std::map<int32_t, const ScannedObject*> byNumber;
    // When a number occurs twice, the later object in the file is the one followed.
    for (const ScannedObject& o : objects) byNumber[o.num] = &o;
    const std::set<int32_t> reached = ObjectsTheTrailerReaches(trailer, byNumber);
    // Rows come in number order, but an object's end is taken from the next offset, so they must
    // be sorted by position.
    std::sort(rows->begin(), rows->end(), [](const TableRow& a, const TableRow& b) { return a.offset < b.offset; });
    if (std::all_of(rows->begin(), rows->end(), [&](const TableRow& r) { return reached.count(r.num) > 0; })) return false;

    // Each object's bytes run from its row's offset to the next object (or the table).
    std::vector<size_t> offsets(static_cast<size_t>(size), 0);
    // The bytes in front of the first object, the file header among them, are kept.
    std::string out(f.substr(0, rows->front().offset));
    for (size_t i = 0; i < rows->size(); ++i) {
        const TableRow& r = (*rows)[i];
        if (!reached.count(r.num)) continue;
        // With objects at 15, 100 and 180 and the table at 250, dropping the middle one keeps 85
        // and 70 bytes: the third object moves to 100 and the new table starts at 170.
        const size_t end = i + 1 < rows->size() ? (*rows)[i + 1].offset : xref;
        offsets[static_cast<size_t>(r.num)] = out.size();
        out.append(f.substr(r.offset, end - r.offset));
    }
    // Free rows form one list from row 0; an object left out is free with generation 1.
    const size_t newXref = out.size();
    out += "xref\r\n0 " + std::to_string(size) + "\r\n";
    std::vector<int32_t> free;
    for (int32_t n = 1; n < size; ++n) {
        if (offsets[static_cast<size_t>(n)] == 0) free.push_back(n);
    }
    // With size 6 and 2 and 4 free, row 0 points to 2, row 2 to 4, and row 4 back to 0.
    out += Row(free.empty() ? 0 : static_cast<size_t>(free.front()), 65535, 'f');
    size_t nextFree = 0;
    for (int32_t n = 1; n < size; ++n) {
        if (offsets[static_cast<size_t>(n)] != 0) {
            out += Row(offsets[static_cast<size_t>(n)], 0, 'n');
            continue;
        }
        // Moved on before the row is written, so that it names the free number after n; past the
        // last one the row gets 0.
        ++nextFree;
        out += Row(nextFree < free.size() ? static_cast<size_t>(free[nextFree]) : 0, 1, 'f');
    }
    // The trailer is copied as it stands; the position of the table is what changes behind it.
    out.append(f.substr(trailerAt, startxref - trailerAt));
    out += "startxref\r" + std::to_string(newXref) + "\r%%EOF\r";
    file = std::move(out);
    return true;
}

}  // namespace halvora
