// Saving with CMYK colours.
#include "pdf/writer/cmyk_save.h"

#include "model/document_state.h"
#include "pdf/writer/content_snapshot.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/page_regeneration.h"

namespace halvora {

namespace {

// The picture settings of both variants for one save: JBIG2, palettes to true colour, true
// colour as JPEG 2000, full resolution, pictures stored as CMYK; the document keeps its name and
// state.
bool SaveWithCmykPictures(DocumentState& doc, const std::string& name) {
    SaveInputs& in = doc.saveinputs;
    SaveSwitchesKept kept(in);
    in.BWList = 0;
    in.PalettePics = 0;
    in.TrueColorPics = 0;
    in.shrinkpdfnow = true;
    in.reducerate = 100;
    in.limitpicwidth = false;
    in.saveascmykpictures = true;
    in.dibsettings.SetJPEGQual(75);
    in.dibsettings.SetJPEG2000Qual(5000);
    in.notrealsave = 1;
    return SavePDFNEW(doc, name) == 1;
}

}  // namespace

bool SaveasCMYKBtnExecute(DocumentState& doc, const std::string& name) {
    if (doc.pages.count == 0 || name.empty()) return false;
    ContentSnapshot snapshot(doc);
    ObjectEditState& e = doc.objectedit;
    const bool grey = e.tograyscale, cmyk = e.UseCMYK;
    e.tograyscale = false;
    e.UseCMYK = true;
    doc.flags.escapepressed = false;
    RepaitFileActionExecute(doc);
    e.tograyscale = grey;
    e.UseCMYK = cmyk;
    const bool cancelled = doc.flags.escapepressed || doc.services().progress.cancelled();
    const bool written = !cancelled && SaveWithCmykPictures(doc, name);
    snapshot.Restore(doc);
    return written;
}

bool SavePicturesAsCMYK(DocumentState& doc, const std::string& name) {
    if (doc.pages.count == 0 || name.empty()) return false;
    ContentSnapshot snapshot(doc);  // the shrink marks every picture changed
    const bool written = SaveWithCmykPictures(doc, name);
    snapshot.Restore(doc);
    return written;
}

}  // namespace halvora
