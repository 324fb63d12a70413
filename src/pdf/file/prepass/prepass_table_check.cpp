// Checking the object table against the file and rebuilding it from the object headers when
// the cross-reference data does not fit the file.
#include "pdf/file/prepass/prepass_steps.h"

namespace halvora {

namespace {

// Whether the token at the object's offset is its number.
bool HeaderMatches(PrepassState& st, int32_t number, const TPrepassObj& obj) {
    if (obj.offset < 0 || obj.offset >= st.buffer.Length()) return false;
    st.buffer.PrepassSetPos(obj.offset);
    int32_t value = 0;
    return ParsePrepassInt(st.buffer.PrepassReadToken(), value) && value == number;
}

}  // namespace

void RescanWholeFile(PrepassState& st) {
    for (TPrepassObj& obj : st.objs) {
        if (obj.kind != 2) obj.inuse = false;
    }
    PrepassBuffer& b = st.buffer;
    const PrepassBuffer::Saved saved = b.Save();
    b.InstallFile();
    std::string words[2];  // the word two back and the word one back
    int32_t starts[2] = {0, 0};
    while (!b.AtEnd()) {
        const int32_t at = b.PrepassGetPos();
        std::string word = b.PrepassReadRawWord();
        if (word.empty()) continue;  // a run of white space
        if (word == "obj") {
            int32_t number = 0, gen = 0;
            if (ParsePrepassInt(words[0], number) && number >= 1 && st.GrowTable(int64_t{number} + 1)) {
                TPrepassObj& obj = st.objs[static_cast<size_t>(number)];
                if (obj.kind != 2) {
                    obj.offset = starts[0];
                    obj.gen = ParsePrepassInt(words[1], gen) ? gen : 0;
                    obj.inuse = true;
                }
            }
        }
        words[0] = std::move(words[1]);
        starts[0] = starts[1];
        words[1] = std::move(word);
        starts[1] = at;
    }
    b.Restore(saved);
}

void CheckObjectTable(PrepassState& st) {
    PrepassBuffer& b = st.buffer;
    const PrepassBuffer::Saved saved = b.Save();
    b.InstallFile();
    for (int32_t n = st.Next(1); n < st.count(); n = st.Next(n + 1)) {
        const TPrepassObj& obj = st.objs[static_cast<size_t>(n)];
        if (!obj.inuse || obj.kind == 2) continue;
        if (!HeaderMatches(st, n, obj)) {
            RescanWholeFile(st);
            break;
        }
    }
    b.Restore(saved);
    for (TPrepassObj& obj : st.objs) {
        if (!obj.inuse || obj.kind != 2) continue;
        const int32_t stream = obj.offset;
        if (stream < 0 || stream >= st.count() || !st.objs[static_cast<size_t>(stream)].inuse) obj.inuse = false;
    }
}

}  // namespace halvora
