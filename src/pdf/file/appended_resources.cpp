// Reading the resource records appended after the opening's passes.
#include "pdf/file/appended_resources.h"

#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "pdf/resources/colour_space_record.h"
#include "pdf/resources/ext_gstate_reader.h"
#include "pdf/resources/optional_content_property_reader.h"
#include "pdf/resources/pattern_reader.h"
#include "pdf/resources/shading_reader.h"
#include "pdf/resources/xobject_directory.h"

namespace halvora {

std::array<uint32_t, 7> ResourceCounts(const DocumentState& doc) {
    return {doc.merging.ressapp.count, doc.fontrecords.fonts.count, doc.pictures.bilder.count, doc.GStates.count,
            doc.patterns.count,        doc.shadings.count,          doc.colour.colors.count};
}

void ReadAppendedResources(DocumentState& doc, uint32_t coloursbefore) {
    ReadPicturesAndSoftMasks(doc);
    for (uint32_t i = coloursbefore; i < doc.colour.colors.count; ++i) ReadInAColor(doc, doc.colour.colors[i]);
    ReadInFonts(doc);
    ReadInExtGState(doc);
    ReadInProperties(doc);
    ReadinPatterns(doc);
    ReadinShadings(doc);
}

}  // namespace halvora
