// The objects of one object stream cut out as plain copies "n 0 obj ... endobj": the stream
// decoded from a copy of its object, then each object cut by the number/offset pairs of its
// header. The pre-pass cuts every stream at once; a file read in place cuts a stream when one of
// its objects is first asked for.
#pragma once

#include "pdf/file/prepass/prepass_buffer.h"
#include "pdf/file/prepass/prepass_dict.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace halvora {

struct ObjectStreamContent {
    bool decoded = false;
    std::vector<uint8_t> content;
    int32_t first = 0;  // /First
    // The number/offset pairs of the stream's header, in stream order.
    std::vector<std::pair<int32_t, int32_t>> pairs;
};

// The integer of the object a /Length reference names; -1 when there is none.
using ReferencedLength = std::function<int32_t(int32_t number)>;
// Applies the filter names to the data in order; false when the data cannot be used.
using StreamFilters = std::function<bool(std::vector<uint8_t>& data, const std::vector<std::string>& filters)>;

// Decodes the object stream whose object (header to "endobj") is `object`, lexed with buffer and
// its dictionary parsed into dict. os.decoded tells whether it gave content. False only when the
// stream's dictionary does not parse.
bool DecodeObjectStreamObject(PrepassBuffer& buffer, PrepassDict& dict, std::vector<uint8_t>& object,
                              const ReferencedLength& lengthOf, const StreamFilters& decode, ObjectStreamContent& os);

// Finds the pairs of one decoded stream by object number and the extent of each object.
class ObjectStreamCutter {
public:
    explicit ObjectStreamCutter(const ObjectStreamContent& os);

    // The copy of object number: from its offset to the next larger offset of the header (or the
    // end of the content), both after /First. Offsets are clamped to the content; an empty range,
    // a number the header does not list or an offset a later pair takes gives nothing.
    bool Cut(int32_t number, std::vector<uint8_t>& data) const;

private:
    const ObjectStreamContent& os_;
    std::unordered_map<int32_t, size_t> firstPair_;
    std::unordered_map<int32_t, size_t> lastAtOffset_;
    std::vector<int32_t> offsets_;
};

}  // namespace halvora
