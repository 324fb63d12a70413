// The scanning repair of the pre-pass, for files whose cross-reference data cannot be used: no
// end marker or startxref, no table where one should be, or a table without the catalog.
// The objects are found by their headers, and the catalog, information, /ID and encryption
// entries by every trailer of the file, the newest (last) first. A catalog that a trailer gives
// as a dictionary of its own becomes an object of its own, so that the copy names it.
#include "pdf/file/prepass/prepass_steps.h"

#include <string>
#include <vector>

namespace halvora {

namespace {

bool AnyObjectInUse(const PrepassState& st) {
    for (const TPrepassObj& obj : st.objs) {
        if (obj.inuse) return true;
    }
    return false;
}

// Where each "trailer" keyword of the file starts, in file order.
std::vector<int32_t> TrailerPositions(PrepassBuffer& b) {
    std::vector<int32_t> positions;
    b.PrepassSetPos(0);
    while (!b.AtEnd()) {
        const int32_t at = b.PrepassGetPos();
        if (b.PrepassReadRawWord() == "trailer") positions.push_back(at);
    }
    return positions;
}

// The bytes of the dictionary that starts at the first token at pos, up to its closing ">>";
// empty when no dictionary starts there.
std::vector<uint8_t> DictionaryBytes(PrepassBuffer& b, int32_t pos) {
    b.PrepassSetPos(pos);
    std::string token;
    int32_t start = pos;
    while (token.empty() && !b.AtEnd()) {
        start = b.PrepassGetPos();
        token = b.PrepassReadToken();
    }
    if (token != "<<") return {};
    int64_t depth = 1;
    int32_t end = b.PrepassGetPos();
    while (depth > 0 && !b.AtEnd()) {
        const int32_t at = b.PrepassGetPos();
        token = b.PrepassReadToken();
        if (token == "<<") ++depth;
        if (token == ">>" && --depth == 0) end = at + 2;
    }
    if (depth > 0) end = b.Length();
    return std::vector<uint8_t>(b.Data() + start, b.Data() + end);
}

}  // namespace

bool NeedsRepair(const PrepassState& st) {
    if (st.damaged || !AnyObjectInUse(st)) return true;
    if (!st.rootFound) return st.directRootPos < 0;
    return st.rootNum >= st.count() || !st.objs[static_cast<size_t>(st.rootNum)].inuse;
}

void RepairByScanning(PrepassRun& run) {
    PrepassState& st = run.st;
    st.damaged = false;
    RescanWholeFile(st);
    PrepassBuffer& b = st.buffer;
    const PrepassBuffer::Saved saved = b.Save();
    b.InstallFile();
    const std::vector<int32_t> trailers = TrailerPositions(b);
    for (auto it = trailers.rbegin(); it != trailers.rend(); ++it) {
        b.PrepassSetPos(*it + 7);
        if (PrepassParseDict(b, st.dict)) NoteTrailerEntries(st, false);
        PrepassFreeDict(st.dict);
    }
    b.Restore(saved);
    // The cross-reference stream read last is an object like any other now.
    run.lastXRefStreamObj = -1;
}

void AddDirectCatalog(PrepassState& st) {
    if (st.rootFound || st.directRootPos < 0) return;
    PrepassBuffer& b = st.buffer;
    const PrepassBuffer::Saved saved = b.Save();
    b.InstallFile();
    const std::vector<uint8_t> dict = DictionaryBytes(b, st.directRootPos);
    b.Restore(saved);
    const int32_t number = st.count();
    if (dict.empty() || !st.GrowTable(int64_t{number} + 1)) return;
    TPrepassObj& obj = st.objs[static_cast<size_t>(number)];
    const std::string head = std::to_string(number) + " 0 obj\r";
    static constexpr char kTail[] = "\rendobj\r";
    obj.data.assign(head.begin(), head.end());
    obj.data.insert(obj.data.end(), dict.begin(), dict.end());
    obj.data.insert(obj.data.end(), kTail, kTail + sizeof(kTail) - 1);
    obj.kind = 1;
    obj.inuse = true;
    st.rootFound = true;
    st.rootNum = number;
    st.rootGen = 0;
}

}  // namespace halvora
