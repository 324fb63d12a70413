#include "app/repair_commands.h"

#include "foundation/switch_for.h"
#include "model/document_state.h"

namespace halvora {

std::vector<TNotWritten> MakeTextVisibleExecute(DocumentState& doc) {
    const SwitchFor visible(doc.objectedit.maketextvisible);
    return RepaitFileActionExecute(doc);
}

std::vector<TNotWritten> ConvertToGrayscaleExecute(DocumentState& doc, const PictureConversion& convertPictures) {
    const SwitchFor grey(doc.objectedit.tograyscale);
    if (convertPictures) convertPictures(doc);
    return RepaitFileActionExecute(doc);
}

}  // namespace halvora
