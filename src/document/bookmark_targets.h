// Where a bookmark or a link points: the resolvers of destination and action texts as the
// outline items and link annotations keep them ("/Dest [...]", "/D (name)", "/A << ... >>").
// They only resolve; nothing here opens anything.
#pragma once

#include "model/outline_tree.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

// A resolved target. kind 0: page seite (1-based) at xp points from the left and yp points
// below the top of its page box; kind 1: execute is a web address or file to open.
struct LinkTarget {
    bool found = false;
    int32_t kind = -1;
    int32_t seite = 0;
    float xp = 0, yp = 0;
    std::string execute;
};

// "/Dest" or "/D" with an explicit page array or the name of an entry of the document's named
// destinations (resolved in turn, each name once, so cycles end). Leaves `t` as it was when the
// text is not recognised.
void ParseDest(DocumentState& doc, std::u16string_view desttoparse, LinkTarget& t);

// "/A << /S /GoTo /D ... >>", "/S /URI /URI (...)" or "/S /Launch /F ...".
void ParseAction(DocumentState& doc, std::u16string_view desttoparse, LinkTarget& t);

// The node's target: the page picked in the editor, else its action (page targets only), else
// its destination. Nothing for a null node.
void ParseBookMark(DocumentState& doc, const TBookData* book0, LinkTarget& t);

}  // namespace halvora
