// A stream's own /Crypt filter: which crypt filter decrypts its data, and the edits that take
// the filter out of the plain copy (its data is plain there, so a reader of the copy, or an
// encrypting rewrite, must not meet the filter again).
#pragma once

#include "pdf/file/prepass/copy_rewrite.h"
#include "pdf/file/prepass/prepass_buffer.h"

#include <string>

namespace halvora {

struct StreamCryptFilter {
    bool present = false;  // the stream's first filter is /Crypt
    std::string name;      // its /Name ("/StdCF"); "/Identity" when its parameters name none
};

// Reads the dictionary of the object copy lexed by `buffer` (from its start to "stream") and,
// when its first filter is /Crypt, adds to `rewrite` the edits that remove it from /Filter and
// its parameters from /DecodeParms. The buffer's position is back at the start afterwards.
StreamCryptFilter TakeOutCryptFilter(PrepassBuffer& buffer, CopyRewrite& rewrite);

}  // namespace halvora
