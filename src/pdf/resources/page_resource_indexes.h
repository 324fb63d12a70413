// The indexes a page resource pass keeps over the lists it fills, so that an entry that many
// pages share finds its record by position or object number instead of by a scan of every record
// for every page. They live for one pass; the collectors without an index take a fresh one.
#pragma once

#include "foundation/record_key_index.h"

#include <cstdint>
#include <string_view>

namespace halvora {

class DocumentState;
struct TPageRec;

struct PageResourceIndexes {
    explicit PageResourceIndexes(RecordKeyMatches matches = RecordKeyMatches::All)
        : pictures(matches), colourspaces(matches), properties(matches), gstates(matches), fonts(matches) {}

    RecordKeyIndex<int32_t> pictures;      // picture and form records by position
    RecordKeyIndex<int32_t> colourspaces;  // colour-space records by position
    RecordKeyIndex<int32_t> properties;    // optional-content records by position
    RecordKeyIndex<int32_t> gstates;       // graphics-state records by position
    RecordKeyIndex<int64_t> fonts;         // font records by object and generation
};

// The key of a font record's object in PageResourceIndexes::fonts.
inline int64_t FontObjectKey(int32_t obj, int32_t gen) { return (int64_t{obj} << 32) | uint32_t(gen); }

class DictionaryMemo;

// The collectors of one page; a memo kept over the pass spares parsing a dictionary that the
// previous page shares.
void CollectPageXObjects(DocumentState& doc, TPageRec& page, int32_t pageindex, RecordKeyIndex<int32_t>& pictures,
                         DictionaryMemo* memo = nullptr);
void CollectPageFonts(DocumentState& doc, TPageRec& page, int32_t pageindex, RecordKeyIndex<int64_t>& fonts,
                      DictionaryMemo* memo = nullptr);
void RegisterPageColorSpace(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos,
                            RecordKeyIndex<int32_t>& colourspaces);
void RegisterPageProperty(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos, int32_t obj,
                          int32_t gen, RecordKeyIndex<int32_t>& properties);
void RegisterPageExtGState(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos,
                           RecordKeyIndex<int32_t>& gstates);

}  // namespace halvora
