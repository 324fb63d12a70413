// The new graphics states of the save.
#include "pdf/writer/new_graphics_states.h"

#include "model/document_state.h"
#include "foundation/number_text.h"
#include "pdf/writer/save_in_progress.h"
#include "foundation/utf.h"

namespace halvora {

namespace {

// A state made by editing carries its one name in its first page entry.
bool Written(const TGStateRec& s) { return s.isnew && s.pages.count > 0 && !s.pages[0].name.empty(); }

}  // namespace

void ReserveNewGraphicsStates(DocumentState& doc, SaveInProgress& save) {
    save.gsres.clear();
    for (const TGStateRec& s : doc.GStates) {
        if (!Written(s)) continue;
        if (!save.gsres.empty()) save.gsres += ' ';
        save.gsres += Utf16ToLatin1(s.pages[0].name) + " " + std::to_string(save.Reserve()) + " 0 R";
    }
}

void WriteExtGStates(DocumentState& doc, SaveInProgress& save) {
    for (const TGStateRec& s : doc.GStates) {
        if (!Written(s)) continue;
        save.OpenObject();
        save.WritePDFLine("<</ca " + FloatToStrPlain(s.alpha) + " /CA " + FloatToStrPlain(s.salpha) + ">>");
        save.WritePDFLine("endobj");
    }
}

}  // namespace halvora
