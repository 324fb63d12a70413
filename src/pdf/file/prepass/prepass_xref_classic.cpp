// Finding the start of the cross-reference data and reading classic cross-reference sections
// with their trailers along /Prev.
#include "pdf/file/prepass/prepass_steps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace halvora {

namespace {

// The last position at or before from where text starts; -1 when none.
int32_t FindBackwards(const PrepassBuffer& buffer, int32_t from, std::string_view text) {
    const int64_t last = int64_t{buffer.Length()} - static_cast<int64_t>(text.size());
    for (int64_t p = std::min<int64_t>(from, last); p >= 0; --p) {
        if (std::memcmp(buffer.Data() + p, text.data(), text.size()) == 0) return static_cast<int32_t>(p);
    }
    return -1;
}

// The start of every raw word "xref" in the file, in file order.
std::vector<int32_t> XrefWordPositions(PrepassBuffer& buffer) {
    std::vector<int32_t> positions;
    buffer.PrepassSetPos(0);
    while (!buffer.AtEnd()) {
        const int32_t at = buffer.PrepassGetPos();
        if (buffer.PrepassReadRawWord() == "xref") positions.push_back(at);
    }
    return positions;
}

// The "xref" word nearest to offset (the first of equally near ones); -1 when there is none.
int32_t NearestXref(const std::vector<int32_t>& positions, int32_t offset) {
    int32_t best = -1;
    int64_t bestDistance = INT64_MAX;
    for (int32_t p : positions) {
        const int64_t d = std::llabs(int64_t{p} - offset);
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

bool ParseEntryNumber(const std::string& token, int64_t& value) {
    int32_t v = 0;
    if (!ParsePrepassInt(token, v)) return false;
    value = v;
    return true;
}

// Reads the subsections after "xref" up to "trailer"; false when the section does not end with
// "trailer" (a bad number or a size out of range ends it early).
bool ReadSubsections(PrepassState& st) {
    PrepassBuffer& b = st.buffer;
    std::string token = b.PrepassReadToken();
    while (token != "trailer") {
        int32_t first = 0;
        if (!ParsePrepassInt(token, first)) return false;
        const int32_t count = b.PrepassReadInt();
        if (first < 0 || count < 0 || !st.GrowTable(int64_t{first} + count)) return false;
        for (int32_t i = 0; i < count; ++i) {
            const std::string offsetToken = b.PrepassReadToken();
            const std::string genToken = b.PrepassReadToken();
            const std::string typeToken = b.PrepassReadToken();
            int64_t offset = 0, gen = 0;
            if (!ParseEntryNumber(offsetToken, offset) || !ParseEntryNumber(genToken, gen)) return false;
            TPrepassObj& obj = st.objs[static_cast<size_t>(first) + static_cast<size_t>(i)];
            if (obj.defined) continue;
            obj.offset = static_cast<int32_t>(offset);
            obj.gen = static_cast<int32_t>(gen);
            obj.kind = 0;
            obj.inuse = typeToken != "f";
            obj.defined = true;
        }
        token = b.PrepassReadToken();
        if (token.empty() && b.AtEnd()) return false;
    }
    return true;
}

// Moves to the "xref" of the section at offset: within four tokens, else at the nearest "xref"
// word of the file. Returns the section's offset, or -1 when the file has no "xref".
int32_t LocateSection(PrepassState& st, int32_t offset, std::optional<std::vector<int32_t>>& xrefWords) {
    if (StartsClassicSection(st, offset)) return offset;
    PrepassBuffer& b = st.buffer;
    if (!xrefWords) xrefWords = XrefWordPositions(b);
    const int32_t nearest = NearestXref(*xrefWords, offset);
    if (nearest < 0) return -1;
    b.PrepassSetPos(nearest);
    b.PrepassReadToken();  // "xref"
    return nearest;
}

}  // namespace

bool FindStartOffset(PrepassRun& run) {
    PrepassState& st = run.st;
    PrepassBuffer& b = st.buffer;
    b.PrepassSetPos(b.Length());
    b.PrepassBackWord();
    const int32_t lastWord = b.PrepassGetPos();
    int32_t eof = FindBackwards(b, lastWord, "%%EOF");
    if (eof < 0) eof = FindBackwards(b, lastWord, "%%EO");
    if (eof < 0) {
        st.damaged = true;
        return false;
    }
    b.PrepassSetPos(eof);
    for (int i = 0; i < 3; ++i) b.PrepassBackWord();
    bool found = false;
    while (!b.AtEnd() && !found) found = b.PrepassReadToken() == "startxref";
    if (!found) {
        st.damaged = true;
        return false;
    }
    const int32_t start = b.PrepassReadInt();
    // An offset outside the file is no usable number.
    run.startOffset = start > 0 && start < b.Length() ? start : 0;
    if (run.startOffset != 0) {
        b.PrepassSetPos(run.startOffset);
        for (int i = 0; i < 100 && !b.AtEnd(); ++i) {
            const std::string token = b.PrepassReadToken();
            if (token == "trailer") break;
            if (token == "/XRef") {
                run.startIsXRefStream = true;
                break;
            }
        }
    }
    return true;
}

bool StartsClassicSection(PrepassState& st, int32_t offset) {
    PrepassBuffer& b = st.buffer;
    b.PrepassSetPos(offset);
    for (int read = 0; read < 4 && !b.AtEnd();) {
        const std::string token = b.PrepassReadToken();
        if (token.empty()) continue;
        if (token == "xref") return true;
        ++read;
    }
    return false;
}

std::optional<int32_t> ReadClassicSectionHere(PrepassRun& run, std::set<int32_t>& visited) {
    PrepassState& st = run.st;
    if (!ReadSubsections(st)) {
        st.damaged = true;
        return std::nullopt;
    }
    if (!st.PrepassParseDict()) return std::nullopt;
    NoteTrailerEntries(st, false);
    const std::optional<int32_t> prev = PrevOffset(st);
    // Read before the older sections: its rows rank below this section's table only.
    const std::optional<int32_t> stream = XRefStmOffset(st);
    if (stream && visited.insert(*stream).second) ReadHybridXRefStream(run, *stream);
    return prev;
}

void ReadClassicSections(PrepassRun& run) {
    PrepassState& st = run.st;
    std::optional<std::vector<int32_t>> xrefWords;
    std::set<int32_t> visited;
    int32_t offset = run.startOffset;
    for (int sections = 0; sections < kMaxPrepassSections; ++sections) {
        visited.insert(offset);
        const int32_t section = LocateSection(st, offset, xrefWords);
        if (section < 0) {
            st.damaged = true;
            return;
        }
        if (section != offset && !visited.insert(section).second) return;  // read already
        const std::optional<int32_t> prev = ReadClassicSectionHere(run, visited);
        if (st.damaged || !prev || *prev == section || visited.count(*prev)) return;
        offset = *prev;
    }
}

}  // namespace halvora
