// The resource entries the save gives every page (the shared resource texts of the numbering
// pass) and the resource dictionary of a page whose content the save writes anew.
#pragma once

#include <set>
#include <string>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TPageRec;
struct TokenNode;

// The renamed resources of split forms and patterns that the new content of a changed page uses,
// each once, appended to the text of its kind, and the names editing gave pictures and fonts on
// changed pages (after the fonts have their numbers); reserves nothing.
void BuildOtherResources(DocumentState& doc, SaveInProgress& save);

// The resource names that the new content of a changed page uses.
std::set<std::string> ContentResourceNames(const TPageRec& page);

// The same, scanned once per save and page: kept in the page's save fields until its content
// changes. save must have its page fields.
const std::set<std::string>& ContentResourceNames(const DocumentState& doc, SaveInProgress& save, const TPageRec& page);

// The /Resources value of a changed page, written inline: its other entries as loaded, and each
// of the six kinds with the shared entries, the page's own and those editing named on it that
// its new content uses, nothing else (a kind left empty is left out). res is the loaded value (a dictionary or a
// reference to one).
void AppendRewrittenResources(DocumentState& doc, SaveInProgress& save, const TPageRec& page, const TokenNode& res,
                              std::string& out);

}  // namespace halvora
