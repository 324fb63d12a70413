// The steps of the document opening that read annotations and the interactive form: each page's
// annotation dictionaries into their records (with the field trees rebuilt from the widgets
// upwards), the catalog's /AcroForm, and the checked states of buttons.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvora {

class DocumentState;
struct TComment;
struct TPageRec;

// Reads the annotation dictionaries of the current page (doc.apage) into its records. With
// "Read in form fields and annotations" off the records keep only where they are.
void ReadPageAnnotations(DocumentState& doc);
// Reads the appearance streams of the current page's annotations into their apps lists.
void ReadAnnotationAppearances(DocumentState& doc);
// Reads the catalog's /AcroForm dictionary.
void ReadAcroForm(DocumentState& doc);
// Sets ischecked of every record of every page: on when a state of its appearances is its value
// (inherited from its parent field), or its /AS where it has no value, and that is not /Off.
void SetCheckedStates(DocumentState& doc);
// The same for the records of one page (0-based), read after the opening.
void SetPageCheckedStates(DocumentState& doc, uint32_t page);
// Interprets the appearance streams of every page, once the document's fonts and pictures are
// read.
void InterPretAllComAppearances(DocumentState& doc);
// Whether the record's dictionary in the loaded file names key (with its slash); false for
// records the file does not hold.
bool LoadedDictionaryHas(DocumentState& doc, const TComment& c, std::string_view key);

}  // namespace halvora
