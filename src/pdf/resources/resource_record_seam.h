// The record lists of the other resource readers as the page resource pass, the merging and the
// picture loop of the opening reach them: registering a page's entry, appending a merged
// resource, and the readers that run with the pictures. A null entry is a kind not kept yet.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvora {

class DocumentState;

struct ResourceRecordSeam {
    using Register = void (*)(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos);
    using RegisterWithObject = void (*)(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos,
                                        int32_t obj, int32_t gen);
    using AppendMerged = void (*)(DocumentState& doc, std::u16string_view newname, int32_t pos);
    using Reader = void (*)(DocumentState& doc);

    Register RegisterPageShading = nullptr;
    Register RegisterPagePattern = nullptr;
    Register RegisterPageExtGState = nullptr;
    RegisterWithObject RegisterPageProperty = nullptr;
    Register RegisterPageColorSpace = nullptr;

    AppendMerged AppendMergedColorSpace = nullptr;
    AppendMerged AppendMergedExtGState = nullptr;
    AppendMerged AppendMergedPattern = nullptr;
    AppendMerged AppendMergedShading = nullptr;

    Reader ReadInExtGState = nullptr;
    Reader ReadInProperties = nullptr;
    Reader ReadinPatterns = nullptr;
    Reader ReadinShadings = nullptr;
};

// The readers present in this build.
const ResourceRecordSeam& ResourceRecords();

}  // namespace halvora
