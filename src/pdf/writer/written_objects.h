// Reading back a file the writer has just made: its objects one after another (streams skipped by
// their length) with their values as token trees, and the objects its trailer reaches. The PDF/A
// checks judge only those, and the PDF/A save leaves the others out.
#pragma once

#include "pdf/writer/token_tree.h"

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace halvora {

struct ScannedObject {
    int32_t num = 0;
    TokenNode value;
    bool stream = false;
    std::string_view data;  // the stream data, a view into the file
};

std::vector<ScannedObject> ScanWrittenObjects(std::string_view file);

// The value of key in a dictionary node; nullptr when it is none or has no such key.
const TokenNode* Entry(const TokenNode& dict, std::string_view key);
bool IsName(const TokenNode* node, std::string_view name);

// The numbers the trailer dictionary reaches through references, directly or through objects.
std::set<int32_t> ObjectsTheTrailerReaches(const TokenNode& trailer,
                                           const std::map<int32_t, const ScannedObject*>& byNumber);

// The trailer dictionary of the file (after its last "trailer"); a token node of no dictionary
// kind when there is none.
TokenNode WrittenTrailer(std::string_view file);

// Leaves out of a written file with one classic cross-reference table the objects its trailer
// does not reach: their rows become free entries and the kept objects move up. False, and the
// file unchanged, when its table or trailer cannot be read or nothing is unreachable.
bool DropUnreachableObjects(std::string& file);

}  // namespace halvora
