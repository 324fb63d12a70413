// The document's font list: restating text runs in another font, the rows of the "Fonts..."
// list, and deleting a loaded font (its runs move to another font, the document is saved without
// its objects and opened again).
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// Frames run t (a record of the current page) with a text state in font newfont (the run's own
// name when empty) at its size times fontsize; returns the length of the text put in front of it,
// -1 when nothing changed. Does not interpret.
int32_t SetFontForObjects(DocumentState& doc, const ttext& t, double fontsize, const std::string& newfont);

// "Font..." for the selected runs of the selection page: font fontnr2 under resname (empty: each
// run's own font) at size factor fontsize; the strings are re-encoded for the new font. One
// interpretation at the end. False when nothing was selected or the page cannot be edited.
bool ChangeFontforObjects(DocumentState& doc, int32_t fontnr2, const std::string& resname, double fontsize);

struct FontListRow {
    std::u16string resname, basefont;
    bool embedded = false;
    int32_t kbytes = 0;        // program size for an embedded font
    std::string kind;          // "Type1", "TrueType", "Type3", "Type0"
    std::string note;          // why an asked-for embedding cannot happen, else empty
};
std::vector<FontListRow> FontListRows(const DocumentState& doc);

// Deletes font i: message 173 for a font added since the opening; else every run in it moves to
// font replacement (a font listed for every page; -1: the default new font), the document is
// saved to a private temporary file without the font's objects and opened from it, keeping its
// name and marked modified. False when nothing was deleted.
bool DeleteFont(DocumentState& doc, int32_t i, int32_t replacement = -1);

}  // namespace halvora
