// The readers of one annotation dictionary's entries: the key table and the nested readers of
// /MK, /BS, /BE, /Opt, /AP, /AA and /A. They fill the record in hand and collect the texts that
// the record keeps of the other entries.
#pragma once

#include "model/comment_record.h"
#include "model/parsed_object_stack.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

class DocumentState;

struct CommentReadContext {
    DocumentState& doc;
    TComment& c;
    float top = 0;              // page top for y (PDF units)
    std::string withoutkids;     // every entry but /V, /T and /Kids, the bytes as read
    std::u16string rest;         // entries no field keeps
    // The /Parent reference read; its record is looked up (or made) once the dictionary is read.
    std::optional<std::pair<int32_t, int32_t>> parent;
};

// Room for exactly n records in an empty list of a record, whose growth step becomes n: a list
// read whole from the file (a link's one quadrilateral among tens of thousands of links) then
// holds its records and not a whole default step of them.
template <class T>
void ReserveExactly(TDynaArray<T>& list, size_t n) {
    if (list.count != 0 || n == 0 || n > UINT32_MAX / list.size) return;
    list.buffersize = static_cast<uint32_t>(n);
    list.Reserve(n);
}

// Applies one entry of the dictionary to the record.
void ReadCommentEntry(CommentReadContext& ctx, const TDirEntry& e);

// The tokens of an array written in place ("[" ... "]"), or of the array object a reference
// names, read up to its closing bracket; the lexer position is kept.
std::vector<std::string> ArrayTokens(DocumentState& doc, const TDirEntry& e);

// The nested readers; each takes the whole entry (key first).
void ReadAppearanceCharacteristics(DocumentState& doc, TComment& c, const TDirEntry& e);
void ReadBorderStyle(DocumentState& doc, TComment& c, const TDirEntry& e);
void ReadBorderEffect(DocumentState& doc, TComment& c, const TDirEntry& e);
void ReadOptions(DocumentState& doc, TComment& c, const TDirEntry& e);
void ReadAppearanceDictionary(DocumentState& doc, TComment& c, const TDirEntry& e);
void ReadAdditionalActions(DocumentState& doc, TComment& c, const TDirEntry& e);
void ReadAction(DocumentState& doc, TComment& c, const TDirEntry& e);

}  // namespace halvora
