// Loading and saving the options file for the running program.
#include "app/program_options.h"

#include "model/document_state.h"
#include "app/start_up.h"
#include "export/dxf_options_storage.h"
#include "foundation/options_file.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Groups up to and including the default zoom (group 32) were read.
constexpr int32_t kGroupsWithDefaultZoom = 33;

}  // namespace

void LoadProgramOptions(DocumentState& doc) {
    ProgramState& program = doc.program;
    const int32_t groups = LoadOptions(program.options, doc.translation, doc.services().messages, program.progpath,
                                       NoConfig(program));
    // The DXF panel's options are the main window's stored settings, kept apart from the file.
    LoadDxfOptions(GetProgramDir(false, program.progpath), program.dxfexport);
    const TOptions& o = program.options;
    doc.interp.ShowErrorMessagesCheck = o.ShowErrorMessagesCheck;
    doc.interp.DivideFormsCheck = o.DivideFormsCheck;
    doc.interp.HintToDivideFormXobjects = o.HintToDivideFormXobjects;
    doc.saveinputs.dibsettings.RestoreStandingQualities(o.CompressEd);
    // The stored default zoom is also the view's zoom, within the zoom box's limit.
    if (groups >= kGroupsWithDefaultZoom && std::isfinite(o.DefZoomEd) && o.DefZoomEd >= 1) {
        doc.view.zoomed = std::min(o.DefZoomEd, kMaxZoom);
    }
}

void SaveProgramOptions(DocumentState& doc) {
    TOptions& o = doc.program.options;
    o.ShowErrorMessagesCheck = doc.interp.ShowErrorMessagesCheck;
    o.DivideFormsCheck = doc.interp.DivideFormsCheck;
    o.HintToDivideFormXobjects = doc.interp.HintToDivideFormXobjects;
    SaveOptions(o, doc.translation.TranslationLanguage, doc.program.progpath);
    SaveDxfOptions(GetProgramDir(true, doc.program.progpath), doc.program.dxfexport);
}

}  // namespace halvora
