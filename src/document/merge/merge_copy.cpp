// Copying one object of a merge input: the header under the new number, dictionaries and arrays
// token by token, then the rest up to "endobj" as it stands. Stream data is skipped by its checked
// /Length, so bytes "endobj" inside a stream never end the copy early.
#include "document/merge/merge_copy.h"

#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/prepass/prepass_string_codecs.h"
#include "pdf/file/xref_table.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace halvora {

namespace {

std::string_view Bytes(const FileBuffer& fb, int64_t from, int64_t to) {
    from = std::clamp<int64_t>(from, 0, fb.flen);
    to = std::clamp<int64_t>(to, from, fb.flen);
    return {reinterpret_cast<const char*>(fb.fi) + from, static_cast<size_t>(to - from)};
}

void WriteTokens(const std::vector<std::string>& tokens, MergeOutput& out) {
    for (const std::string& t : tokens) {
        if (t.empty()) continue;
        if (t[0] == '(') {
            out.W(RewriteLiteralToken(t));
            out.W(" ");
        } else {
            out.W(t);
            out.W(" ");
        }
    }
}

// The stream's data length from /Length, direct or through a reference.
std::optional<int32_t> StreamLength(MergeInput& in, const std::vector<TDirEntry>& entries) {
    for (const TDirEntry& e : entries) {
        if (EntryToken(e, 0) != "/Length") continue;
        if (!IsReferenceEntry(e)) return TokenAsInt(EntryToken(e, 1));
        const auto n = TokenAsInt(EntryToken(e, 1));
        const int32_t saved = in.fb.GetLexPos();
        std::optional<int32_t> length;
        if (n && GotoMergeObject(in, *n)) length = TokenAsInt(in.fb.ReadToken());
        in.fb.SetLexPos(saved);
        return length;
    }
    return std::nullopt;
}

bool White(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0; }

// Where the copy looks for "endobj": behind the stream data when "stream" follows the dictionary
// and its /Length ends right before "endstream"; else at pos.
int64_t PastStreamData(MergeInput& in, const std::vector<TDirEntry>& entries, int64_t pos) {
    const FileBuffer& fb = in.fb;
    int64_t p = pos;
    while (p < fb.flen && White(fb.fi[p])) ++p;
    if (Bytes(fb, p, p + 6) != "stream") return pos;
    const std::optional<int32_t> length = StreamLength(in, entries);
    if (!length || *length < 0) return pos;
    p += 6;
    if (p < fb.flen && fb.fi[p] == '\r') ++p;
    if (p < fb.flen && fb.fi[p] == '\n') ++p;
    int64_t end = p + *length;
    if (end > fb.flen) return pos;
    while (end < fb.flen && White(fb.fi[end])) ++end;
    return Bytes(fb, end, end + 9) == "endstream" ? end : pos;
}

// The first object header after the object at `offset`: a copy never runs into the next object.
int64_t NextObjectStart(const MergeInput& in, int32_t offset) {
    const auto it = std::upper_bound(in.starts.begin(), in.starts.end(), offset);
    return it == in.starts.end() ? in.fb.flen : *it;
}

}  // namespace

std::string MergeNumber(int64_t n) { return std::to_string(n); }

std::string RewriteLiteralToken(std::string_view token) {
    return "(" + EscapeLiteralA(UnescapeLiteral(UnwrapLiteralString(token))) + ")";
}

void RenumberReferences(const MergeInput& in, std::vector<std::string>& t, size_t first) {
    for (size_t j = std::max<size_t>(first, 2); j < t.size(); ++j) {
        if (t[j] != "R") continue;
        const auto n = TokenAsInt(t[j - 2]);
        if (!n || !TokenAsInt(t[j - 1])) continue;
        if (in.InUse(*n) && in.objs[static_cast<size_t>(*n)].newnr > 0) {
            t[j - 2] = MergeNumber(in.objs[static_cast<size_t>(*n)].newnr);
        } else {
            // The object is not in the merged file: its number may belong to another input there.
            t[j - 2] = "null";
            t[j - 1].clear();
            t[j].clear();
        }
    }
}

void CopyMergeObject(MergeInput& in, int32_t n, MergeOutput& out) {
    FileBuffer& fb = in.fb;
    const MergeEntry& e = in.objs[static_cast<size_t>(n)];
    fb.SetLexPos(e.offset);
    fb.ReadToken();
    const int32_t p = fb.GetLexPos();
    fb.ReadToken();
    fb.ReadToken();
    const int32_t objend = fb.GetLexPos();
    const std::string first = fb.ReadToken();
    const int64_t limit = NextObjectStart(in, e.offset);
    out.Begin(e.newnr);
    out.W(MergeNumber(e.newnr) + " ");
    int64_t copyfrom = p;
    int64_t searchfrom = p;
    if (first == "<<" || first == "[") {
        out.W(Bytes(fb, p, objend));
        fb.SetLexPos(objend);
        const bool dictionary = first == "<<";
        std::vector<TDirEntry> entries;
        if (dictionary) {
            entries = ParseDictionaryEntries(in.ps, fb);
        } else {
            in.ps.FreeParsedObject();
            in.ps.ParseArray(fb);
            for (const TDirEntry& d : in.ps.dirs) entries.push_back(d);
            in.ps.FreeParsedObject();
        }
        in.ps.er = false;
        copyfrom = fb.GetLexPos();
        bool hasmediabox = false;
        for (const TDirEntry& d : entries) hasmediabox |= std::count(d.tokens.begin(), d.tokens.end(), "/MediaBox") > 0;
        const bool root = n == in.pagesobj;
        out.WCR(dictionary ? "<<" : "[");
        for (TDirEntry& d : entries) {
            std::vector<std::string>& t = d.tokens;
            bool page = false;
            for (size_t j = 1; j < t.size(); ++j) {
                if (t[j - 1] != "/Type") continue;
                if (t[j] == "/Pages" && root) t[j] = "/Pages /Parent 1 0 R";
                if (t[j] == "/Page") page = true;
            }
            RenumberReferences(in, t, 2);
            WriteTokens(t, out);
            if (dictionary && page && !hasmediabox && in.mediaboxfound && !in.ownboxpages.count(n)) {
                std::string line = "/MediaBox [ ";
                for (const std::string& v : in.mediabox) line += v + " ";
                out.WCR(line + "]");
            }
        }
        out.WCR("");
        out.WCR(dictionary ? ">>" : "]");
        searchfrom = dictionary ? PastStreamData(in, entries, copyfrom) : copyfrom;
    }
    // The rest up to and including "endobj", never into the next object.
    copyfrom = std::min(copyfrom, limit);
    searchfrom = std::clamp(searchfrom, copyfrom, limit);
    const std::string_view rest = Bytes(fb, copyfrom, limit);
    const size_t endobj = rest.find("endobj", static_cast<size_t>(searchfrom - copyfrom));
    if (endobj != std::string_view::npos) {
        out.W(rest.substr(0, endobj + 6));
    } else {
        out.W(rest);
        out.W("\rendobj");
    }
    out.W("\r");
}

TokenNode ResolvedMergeValue(MergeInput& in, const TokenNode& node) {
    const int32_t n = ReferenceNumber(node);
    if (n < 0) return node;
    TokenNode value;
    const int32_t saved = in.fb.GetLexPos();
    if (GotoMergeObject(in, n)) {
        const std::vector<std::string> tokens = ValueTokensAt(in.fb, in.fb.GetLexPos());
        size_t from = 0;
        if (!tokens.empty()) value = ParseTokenValue(tokens, from);
    }
    in.fb.SetLexPos(saved);
    return value;
}

}  // namespace halvora
