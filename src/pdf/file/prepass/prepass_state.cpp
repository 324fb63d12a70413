// The pre-pass state: the object table, dictionary and object look-ups for the readers and for
// the security handler.
#include "pdf/file/prepass/prepass_state.h"

#include "pdf/file/prepass/prepass_texts.h"

#include <algorithm>

namespace halvora {

PrepassState::PrepassState() : languageMessage(EnglishPrepassText) {}

bool PrepassState::GrowTable(int64_t n) {
    if (n < 0 || n > int64_t{kMaxPrepassObjectNumber} + 1) return false;
    const auto wanted = static_cast<size_t>(n);
    if (wanted > objs.size()) objs.resize(wanted);
    return true;
}

void PrepassState::Clear() {
    objs.clear();
    PrepassFreeDict(dict);
    buffer.FreeFile();
    rootFound = infoFound = idFound = false;
    rootNum = rootGen = infoNum = infoGen = 0;
    idToken.clear();
    directRootPos = -1;
    ready = false;
}

bool PrepassState::PrepassParseDict() {
    if (halvora::PrepassParseDict(buffer, dict)) return true;
    damaged = true;
    return false;
}

bool PrepassState::PrepassGotoObject(int64_t n) {
    if (n < 0 || n >= count()) return false;
    const TPrepassObj& obj = objs[static_cast<size_t>(n)];
    if (!obj.inuse || obj.kind == 2 || obj.offset < 0 || obj.offset >= buffer.Length()) return false;
    buffer.PrepassSetPos(obj.offset);
    for (int read = 0; read < 3 && !buffer.AtEnd();) {
        if (!buffer.PrepassReadToken().empty()) ++read;
    }
    return true;
}

std::optional<int32_t> PrepassState::GotoObject(int32_t objnum) {
    if (!PrepassGotoObject(objnum)) return std::nullopt;
    return buffer.PrepassGetPos();
}

std::vector<SecurityDictEntry> PrepassState::ParseDictAt(int32_t pos) {
    buffer.PrepassSetPos(pos);
    PrepassDict local;
    std::vector<SecurityDictEntry> out;
    if (!halvora::PrepassParseDict(buffer, local)) {
        damaged = true;
        return out;
    }
    for (const auto& entry : local) out.push_back(SecurityDictEntry{entry.tokens, entry.valuepos});
    return out;
}

std::u16string PrepassState::Text(int n) const {
    return languageMessage ? languageMessage(n) : EnglishPrepassText(n);
}

}  // namespace halvora
