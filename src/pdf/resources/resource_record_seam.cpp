// The readers of the other resource kinds that the page resource pass, the merging and the
// picture loop of the opening call.
#include "pdf/resources/resource_record_seam.h"

#include "pdf/resources/colour_space_record.h"
#include "pdf/resources/ext_gstate_reader.h"
#include "pdf/resources/optional_content_property_reader.h"
#include "pdf/resources/pattern_reader.h"
#include "pdf/resources/shading_reader.h"

namespace halvora {

const ResourceRecordSeam& ResourceRecords() {
    static const ResourceRecordSeam seam = [] {
        ResourceRecordSeam s;
        s.RegisterPageShading = &RegisterPageShading;
        s.RegisterPagePattern = &RegisterPagePattern;
        s.RegisterPageExtGState = &RegisterPageExtGState;
        s.RegisterPageProperty = &RegisterPageProperty;
        s.RegisterPageColorSpace = &RegisterPageColorSpace;
        s.AppendMergedColorSpace = &AppendMergedColorSpace;
        s.AppendMergedExtGState = &AppendMergedExtGState;
        s.AppendMergedPattern = &AppendMergedPattern;
        s.AppendMergedShading = &AppendMergedShading;
        s.ReadInExtGState = &ReadInExtGState;
        s.ReadInProperties = &ReadInProperties;
        s.ReadinPatterns = &ReadinPatterns;
        s.ReadinShadings = &ReadinShadings;
        return s;
    }();
    return seam;
}

}  // namespace halvora
