// The once-per-document question about splitting form XObjects into the page content.
#include "pdf/content/form_split_question.h"

#include "model/document_state.h"

namespace halvora {

void AskForFormSplitting(DocumentState& doc) {
    InterpreterDocState& interp = doc.interp;
    if (!interp.firsthint) return;
    interp.DivideThisTime = false;
    if (!interp.DivideFormsCheck && interp.HintToDivideFormXobjects) {
        interp.DivideThisTime = doc.services().prompter.askYesNo(u"Split form XObjects?", interp.DivideFormsCheck);
    }
    interp.firsthint = false;
}

bool SplitFormsNow(const DocumentState& doc) { return doc.interp.DivideFormsCheck || doc.interp.DivideThisTime; }

}  // namespace halvora
