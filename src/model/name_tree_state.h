// The document's name trees: named destinations (/Dests), embedded files (/EmbeddedFiles) and
// document scripts (/JavaScript), as the lists that links, bookmarks and the attachment and
// script dialogs use and the writer writes back.
#pragma once

#include "foundation/dyna_array.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

// A named destination. name is the key exactly as written (a literal string keeps its
// parentheses and escapes, a hex string its angle brackets); dest is the text of the target's
// /D entry, absent until the opening fills it.
struct TDestName {
    std::u16string name;
    std::optional<std::u16string> dest;
    int32_t obj = 0, gen = 0;
};

// An embedded file or a document script. data holds the decoded stream bytes, or for a script
// written as a string its UTF-16 text (little-endian units with a zero terminator).
struct TNamedStream {
    std::u16string name;
    int32_t len = 0;
    int32_t streamobj = 0, streamgen = 0;
    int32_t datalen = 0;
    int32_t specobj = 0, specgen = 0;
    std::vector<uint8_t> data;
    std::vector<std::string> filters;
    bool isnew = false;
    bool deleted = false;
    bool hasfilters = false;
    bool lengthknown = false;
    bool hasstream = false;
    bool loaded = false;
};

struct NameTreeState {
    NameTreeState() = default;
    NameTreeState(const NameTreeState&) = delete;
    NameTreeState& operator=(const NameTreeState&) = delete;

    TDestName* adestname = nullptr;
    TDynaArray<TDestName> DestNames{&adestname};
    TNamedStream* aemb = nullptr;
    TDynaArray<TNamedStream> EmbeddedFiles{&aemb};
    TNamedStream* ajava = nullptr;
    TDynaArray<TNamedStream> java{&ajava};
};

}  // namespace halvora
