// The document's name trees: named destinations (/Dests), embedded files (/EmbeddedFiles) and
// document scripts (/JavaScript), as the lists that links, bookmarks and the attachment and
// script dialogs use and the writer writes back.
#pragma once

#include "model/name_tree_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// A node of the destination tree waiting to be read (pos: after its object header).
struct TKidSearch {
    int32_t pos = 0;
    bool visited = false;
};

// Walks the whole /Dests tree (root /Names and /Kids, each node once) into DestNames.
void ReadDestNameTree(DocumentState& doc);
// Reads the /Names array of the /EmbeddedFiles root and loads each file's stream.
void ReadEmbeddedFiles(DocumentState& doc);
// Reads the /Names array of the /JavaScript root and loads each script.
void ReadDocumentScripts(DocumentState& doc);

void ClearDestNames(DocumentState& doc);
void ClearEmbeddedFiles(DocumentState& doc);
void ClearJava(DocumentState& doc);

// One key of a /Names array and the object its value refers to.
struct TNameTreeKey {
    std::string key;  // the token as written
    int32_t obj = 0, gen = 0;
};

// The keys of a /Names entry ("/Names [ key value ... ]") whose values are references; keys
// with null values and values written in place (arrays, dictionaries) are passed over, and a
// key whose numbers do not convert is skipped.
std::vector<TNameTreeKey> ScanNamesArray(const std::vector<std::string>& tokens);

}  // namespace halvora
