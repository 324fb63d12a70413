// An inline image written anew from its object's picture and spliced over its old bytes.
#pragma once

#include <string>

namespace halvora {

class DocumentState;
struct dib;
struct ttext;

// The inline image text ("BI" to " EI ") for picture di: one bit as G4 (a stencil when imagemask,
// its painted bits coded black; inverted as the object's painting says), 2 to 8 bits indexed with 256 palette entries, any other depth
// true colour; both by Flate.
std::string InlineImageText(const dib& di, bool imagemask, bool inverted = false);

// Replaces the bytes of inline-image object t (BI to the end of EI) in the content of its page
// by InlineImageText of its picture; the page is marked changed, not interpreted again. False
// when t is no inline image with a picture or its bytes lie outside the page's content.
bool WriteInlineImageNew(DocumentState& doc, const ttext& t);

}  // namespace halvora
