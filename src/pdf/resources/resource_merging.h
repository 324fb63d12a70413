// Merging the resources of form XObjects and tiling patterns into the document's lists: every
// resource gets an entry with a new unique name, the owner's content is rewritten to the new
// names, and the resources are appended to their lists, so the interpreter finds each name in
// the document lists as for page content.
#pragma once

#include "model/resource_merging_state.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// Where the six kinds of sub-dictionary of a resource dictionary lie (file positions).
struct TResourceDictPositions {
    int32_t fontpos = 0, objpos = 0, colorpos = 0, shadpos = 0, pattpos = 0, extgpos = 0;
    bool fontsetted = false, objsetted = false, colorsetted = false;
    bool shadsetted = false, pattsetted = false, extgsetted = false;
};

// Parses the resource dictionary at frespos. A referenced sub-dictionary lies at its object; of
// several /XObject keys the first counts.
TResourceDictPositions ReadResourceDictPositions(DocumentState& doc, int32_t frespos);

// Appends one entry per entry of the sub-dictionary at thedirpos (references and direct names or
// arrays; a dictionary written in place is not merged).
void ParseKind(DocumentState& doc, int32_t kindofobj, int32_t thedirpos, int32_t nrtoset, bool setispattern);

// "/" + five random letters + the entry's 1-based number.
std::u16string NewRessName(RessState& state, uint32_t number);

// ParseBildRessourcen / ParsePatternRessourcen for any owner record with the resource fields
// (frespos, fressetted, fontpos/fontsetted, objpos, colorpos, shadpos, pattpos, extgpos...).
template <class Owner>
void ParseRessourcen(DocumentState& doc, Owner& o) {
    if (!o.fressetted || o.interpreted) return;
    const TResourceDictPositions p = ReadResourceDictPositions(doc, o.frespos);
    o.fontpos = p.fontpos, o.fontsetted = p.fontsetted;
    o.objpos = p.objpos, o.objsetted = p.objsetted;
    o.colorpos = p.colorpos, o.colorsetted = p.colorsetted;
    o.shadpos = p.shadpos, o.shadsetted = p.shadsetted;
    o.pattpos = p.pattpos, o.pattsetted = p.pattsetted;
    o.extgpos = p.extgpos, o.extgsetted = p.extgsetted;
}

// DeepParseBildRessourcen / DeepParsePatternRessourcen for any such owner.
template <class Owner>
void DeepParseRessourcen(DocumentState& doc, const Owner& o, int32_t nrtoset, bool setispattern) {
    if (o.interpreted) return;
    if (o.colorsetted) ParseKind(doc, kRessColorSpace, o.colorpos, nrtoset, setispattern);
    if (o.objsetted) ParseKind(doc, kRessXObject, o.objpos, nrtoset, setispattern);
    if (o.extgsetted) ParseKind(doc, kRessExtGState, o.extgpos, nrtoset, setispattern);
    if (o.fontsetted) ParseKind(doc, kRessFont, o.fontpos, nrtoset, setispattern);
    if (o.pattsetted) ParseKind(doc, kRessPattern, o.pattpos, nrtoset, setispattern);
    if (o.shadsetted) ParseKind(doc, kRessShading, o.shadpos, nrtoset, setispattern);
}

// The current picture (abild).
void ParseBildRessourcen(DocumentState& doc);
void DeepParseBildRessourcen(DocumentState& doc);

// Marks every entry that names the same resource as an earlier entry (same object number, or the
// same kind and position of a value written in place) as a duplicate with the earlier new name.
void MarkDuplicateRess(DocumentState& doc);

// Rewrites the owner's content: every name token that equals the old name of an entry of owner
// thepage (pattern owners when queryispattern) becomes the entry's new name. Only names the lexer
// finds are touched: strings, comments and inline-image data stay as they are.
void ReplaceNames(DocumentState& doc, std::vector<uint8_t>& dbuf, int32_t& slen, int32_t thepage,
                  bool queryispattern);
// The same on a given entry list (ress or ressapp).
void ReplaceNames(const TDynaArray<TRessEntry>& entries, std::vector<uint8_t>& dbuf, int32_t& slen,
                  int32_t thepage, bool queryispattern);

// Appends every entry neither processed nor duplicate to its document list. True when an
// XObject was appended.
bool ReLoadNewRessPics(DocumentState& doc);

}  // namespace halvora
