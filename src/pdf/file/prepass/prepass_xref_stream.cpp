// Reading cross-reference streams along /Prev: their dictionary, their decoded rows and the
// table entries the rows give.
#include "pdf/file/prepass/prepass_steps.h"

#include <set>

namespace halvora {

namespace {

struct XRefStreamDict {
    int32_t w[3] = {1, 2, 1};
    bool widthsUsable = true;
    int32_t predictor = 1;
    int32_t columns = 1;
    bool hasIndex = false;
    std::vector<std::pair<int32_t, int32_t>> index;  // first object number, count
    int64_t size = -1;                               // -1: no /Size
    std::vector<std::string> filters;
    int64_t length = -1;                             // -1: unknown
};

int32_t IntOrOne(const std::string& token) {
    int32_t v = 0;
    return ParsePrepassInt(token, v) ? v : 1;
}

void ReadDecodeParms(const TPrepassDictEntry& entry, XRefStreamDict& d) {
    for (size_t i = 1; i < entry.tokens.size(); ++i) {
        if (entry.tokens[i] == "/Predictor") d.predictor = IntOrOne(entry.Token(i + 1));
        if (entry.tokens[i] == "/Columns") d.columns = IntOrOne(entry.Token(i + 1));
    }
}

// /W [a b c]: each width 0 to 4 bytes (a field of more cannot be held and is refused).
void ReadWidths(const TPrepassDictEntry& entry, XRefStreamDict& d) {
    if (entry.Token(1) != "[") return;
    for (int i = 0; i < 3; ++i) {
        int32_t v = 0;
        if (!ParsePrepassInt(entry.Token(2 + i), v) || v < 0 || v > 4) {
            d.widthsUsable = false;
            return;
        }
        d.w[i] = v;
    }
}

void ReadIndex(const TPrepassDictEntry& entry, XRefStreamDict& d) {
    if (entry.Token(1) != "[") return;
    d.hasIndex = true;
    for (size_t i = 2; i + 1 < entry.tokens.size(); i += 2) {
        int32_t first = 0, count = 0;
        if (!ParsePrepassInt(entry.tokens[i], first) || !ParsePrepassInt(entry.tokens[i + 1], count)) break;
        if (first < 0 || count < 0) break;
        d.index.emplace_back(first, count);
    }
}

// /Length n, or n g R: the integer found at object n (the position is kept).
int64_t ReadLength(PrepassState& st, const TPrepassDictEntry& entry) {
    int32_t v = 0;
    if (entry.Token(3) == "R") {
        if (!ParsePrepassInt(entry.Token(1), v)) return -1;
        const int32_t saved = st.buffer.PrepassGetPos();
        int64_t length = -1;
        if (st.PrepassGotoObject(v)) length = st.buffer.PrepassReadInt();
        st.buffer.PrepassSetPos(saved);
        return length;
    }
    return ParsePrepassInt(entry.Token(1), v) ? v : -1;
}

XRefStreamDict ReadDictionary(PrepassState& st) {
    XRefStreamDict d;
    for (const TPrepassDictEntry& entry : st.dict) {
        const std::string& key = entry.Key();
        if (key == "/DecodeParms") {
            ReadDecodeParms(entry, d);
        } else if (key == "/W") {
            ReadWidths(entry, d);
        } else if (key == "/Index") {
            ReadIndex(entry, d);
        } else if (key == "/Size") {
            int32_t v = 0;
            if (ParsePrepassInt(entry.Token(1), v)) d.size = v;
        } else if (key == "/Filter") {
            for (size_t i = 1; i < entry.tokens.size(); ++i) {
                if (entry.tokens[i] != "[" && entry.tokens[i] != "]") d.filters.push_back(entry.tokens[i]);
            }
        } else if (key == "/Length") {
            d.length = ReadLength(st, entry);
        }
    }
    NoteTrailerEntries(st, true);
    return d;
}

uint32_t ReadField(const std::vector<uint8_t>& data, size_t& pos, int32_t width) {
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i) value = (value << 8) | data[pos++];
    return value;
}

int32_t ToInt32OrMinusOne(uint32_t v) { return v > INT32_MAX ? -1 : static_cast<int32_t>(v); }

// Takes one decoded row for object num unless a newer section defined it.
void TakeEntry(TPrepassObj& obj, uint32_t type, uint32_t field2, uint32_t field3) {
    if (obj.defined) return;
    obj.defined = true;
    // Types other than 0, 1 and 2 stand for the null object: nothing to write.
    obj.kind = type <= 2 ? static_cast<int32_t>(type) : 0;
    obj.inuse = type == 1 || type == 2;
    obj.offset = ToInt32OrMinusOne(field2);
    obj.gen = ToInt32OrMinusOne(field3);
}

void ReadEntries(PrepassState& st, const XRefStreamDict& d, const std::vector<uint8_t>& data) {
    const int64_t fieldBytes = int64_t{d.w[0]} + d.w[1] + d.w[2];
    if (!d.widthsUsable || fieldBytes == 0) return;
    if (d.size > 0 && !st.GrowTable(d.size)) return;
    std::vector<std::pair<int32_t, int32_t>> ranges = d.index;
    if (!d.hasIndex) ranges = {{0, static_cast<int32_t>(std::max<int64_t>(d.size, 0))}};
    const size_t rowBytes = static_cast<size_t>(fieldBytes) + (d.predictor >= 10 ? 1 : 0);
    size_t pos = 0;
    for (const auto& [first, count] : ranges) {
        for (int64_t num = first; num < int64_t{first} + count; ++num) {
            if (num > kMaxPrepassObjectNumber || pos + rowBytes > data.size()) return;
            if (d.predictor >= 10) ++pos;  // the row's filter byte
            const uint32_t type = d.w[0] == 0 ? 1 : ReadField(data, pos, d.w[0]);
            const uint32_t field2 = ReadField(data, pos, d.w[1]);
            const uint32_t field3 = ReadField(data, pos, d.w[2]);
            if (!st.GrowTable(num + 1)) return;
            TakeEntry(st.objs[static_cast<size_t>(num)], type, field2, field3);
        }
    }
}

// The next token that is not empty.
std::string NextToken(PrepassBuffer& b) {
    std::string token;
    while (token.empty() && !b.AtEnd()) token = b.PrepassReadToken();
    return token;
}

enum class SectionEnd { FollowPrev, StopChain };

// A miss (no "n g obj" at offset) rebuilds the table from the file when the stream is the
// section itself; the optional stream of a hybrid file's trailer is just left out.
SectionEnd ReadOneStream(PrepassRun& run, int32_t offset, bool rescanOnMiss = true) {
    PrepassState& st = run.st;
    PrepassBuffer& b = st.buffer;
    b.PrepassSetPos(offset);
    int32_t num = 0;
    ParsePrepassInt(NextToken(b), num);  // an offset on the white space before the header is no miss
    NextToken(b);
    bool obj = false;
    for (int i = 0; i < 3 && !obj && !b.AtEnd(); ++i) obj = NextToken(b) == "obj";
    if (!obj) {
        if (rescanOnMiss) RescanWholeFile(st);
        return SectionEnd::StopChain;
    }
    if (!st.PrepassParseDict()) return SectionEnd::StopChain;
    const XRefStreamDict d = ReadDictionary(st);
    if (num > 0 && num <= kMaxPrepassObjectNumber) run.lastXRefStreamObj = num;
    if (d.length <= 0 || NextToken(b) != "stream") return SectionEnd::FollowPrev;
    std::vector<uint8_t> data = b.PrepassReadBytes(static_cast<int32_t>(std::min<int64_t>(d.length, INT32_MAX)));
    if (!DecodePrepassStream(run, data, d.filters)) return SectionEnd::FollowPrev;
    if (d.predictor > 1) UndoXRefPredictor(data, d.predictor, d.columns);
    ReadEntries(st, d, data);
    return SectionEnd::FollowPrev;
}

}  // namespace

void ReadHybridXRefStream(PrepassRun& run, int32_t offset) { ReadOneStream(run, offset, false); }

void ReadXRefStreams(PrepassRun& run) {
    PrepassState& st = run.st;
    std::set<int32_t> visited;
    int32_t offset = run.startOffset;
    for (int sections = 0; sections < kMaxPrepassSections && visited.insert(offset).second; ++sections) {
        std::optional<int32_t> prev;
        if (StartsClassicSection(st, offset)) {
            // An older part written as a classic table (a hybrid file updated with streams): its
            // rows and its own /XRefStm stream hold objects no newer section lists.
            prev = ReadClassicSectionHere(run, visited);
            if (st.damaged) {
                st.damaged = false;
                RescanWholeFile(st);
                return;
            }
        } else {
            if (ReadOneStream(run, offset) == SectionEnd::StopChain) return;
            prev = PrevOffset(st);
        }
        if (!prev) return;
        offset = *prev;
    }
}

}  // namespace halvora
