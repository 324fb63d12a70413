// The page-list test program's commands, run on an open document one after the other.
#pragma once

#include "model/document_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pageliststeps {

struct Run {
    explicit Run(halvora::DocumentState& d) : doc(d) {}
    halvora::DocumentState& doc;
    // Object number of each page at opening, for the source page of each place.
    std::vector<int32_t> sourceobjs;
    std::string error;  // why a command failed
    // The bookmark node the last bookmark command made or moved, as the tree view selects it.
    halvora::BookmarkTree::Node* selectednode = nullptr;
};

// Runs the command that starts at args[i] and advances i past it; false with run.error set when
// the command is unknown, its arguments are wrong or it could not be done.
bool RunCommand(Run& run, const std::vector<std::string>& args, size_t& i);

// {"order": [...], "captions": [...], "states": [...], "outline": [[level, title, page]]}
// members without the braces.
std::string StateJson(Run& run);

}  // namespace pageliststeps
