// Whether a form XObject is split into the page content: the question "Split form XObjects?" is
// asked at most once per document, through the prompter (without a screen its default answer,
// the "Split form XObjects" option, decides).
#pragma once

namespace halvora {

class DocumentState;

// Settles DivideThisTime for the rest of the document on the first form met after opening. A Yes
// splits this document's forms; a No leaves them whole.
void AskForFormSplitting(DocumentState& doc);

// Whether the form met now is split into the content.
bool SplitFormsNow(const DocumentState& doc);

}  // namespace halvora
