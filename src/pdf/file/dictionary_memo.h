// The entries of the dictionary parsed last, for a pass over the pages of a document whose pages
// share one resource dictionary: parsing the same bytes again gives the same entries, the same
// end and the same error, so a long document's pass need not parse it once per page.
#pragma once

#include "model/parsed_object_stack.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace halvora {

class DictionaryMemo {
public:
    // The entries of the dictionary at pos, parsed with ps unless it was the one parsed last. The
    // lexer stands after the dictionary and ps.er is set when the parse set it; ps holds no parse.
    // Valid while the buffer stays as it is: keep a memo for one pass.
    const std::vector<TDirEntry>& At(ParsedObjectStack& ps, FileBuffer& fb, int32_t pos) {
        if (pos != pos_ || pos < 0) {
            const bool er = ps.er;
            ps.er = false;
            ps.FreeParsedObject();
            fb.SetLexPos(pos);
            ps.ParseDictionary(fb);
            entries_.assign(std::make_move_iterator(ps.dirs.begin()), std::make_move_iterator(ps.dirs.end()));
            ps.FreeParsedObject();
            er_ = ps.er;
            ps.er = er || er_;
            end_ = fb.GetLexPos();
            pos_ = pos;
        } else {
            fb.SetLexPos(end_);
            if (er_) ps.er = true;
        }
        return entries_;
    }

private:
    int32_t pos_ = -1;
    int32_t end_ = 0;
    bool er_ = false;
    std::vector<TDirEntry> entries_;
};

}  // namespace halvora
