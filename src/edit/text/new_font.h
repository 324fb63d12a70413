// Fonts for new text, made from an installed font: fontconfig picks the file for a face name
// ("Arial" -> Liberation Sans), FreeType gives its metrics and advances at 1,000 units per em, and
// a font record carries what the writer needs (dictionary text, widths, glyph map, program).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

struct NewFontChoice {
    std::u16string face = u"Arial";
    bool bold = false, italic = false;
    bool unicode = false;  // "Unicode encoding": a Type0 font with two-byte Unicode codes
    bool embed = false;
    // "Japanese charset": code page 932, written as a Japanese font without the font program.
    bool japanese = false;
    std::string lang;      // fontconfig language wish ("ja" for the Japanese default)
};

// The face name as a resource name ("/" + characters 33 to 126, delimiters as #xx) and as a
// BaseFont name (other characters as #xx too), both with their slash.
std::string ResourceFormOfFace(std::u16string_view face);
std::string BaseFontFormOfFace(std::u16string_view face, bool bold, bool italic);

// Adds the font record (listed for every page) and returns its number; a resource name already
// in the list gets random digits appended. A face whose file cannot be read gets no program and
// no face, as the record is still usable for the name.
int32_t AddNewFont(DocumentState& doc, const NewFontChoice& choice);

// The same with the font file already chosen (the file fontconfig matched for the face).
int32_t AddNewFontFromFile(DocumentState& doc, const NewFontChoice& choice, const std::string& file, int index);

// The default font for new text after a document was opened ("/Arial", or "/MSPGothic" from a
// Japanese Gothic face when japanese), unless a font added by the program already is there.
int32_t AddNewFontNow(DocumentState& doc, bool japanese = false);

// Whether a font for new text is usable on the current page.
bool ExistOneFont(const DocumentState& doc);

}  // namespace halvora
