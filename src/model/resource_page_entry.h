// One use of a document-wide resource record by a page: the page that knows the resource and the
// name it knows it under. Pictures, colour spaces, graphics states and properties keep a list.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

struct TPicPage {
    int32_t page = 0;      // 0-based index in the document's page list
    std::u16string name;   // resource name as written, with its slash
};

}  // namespace halvora
