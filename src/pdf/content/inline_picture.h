// The picture of an inline image's record. The record keeps the image as the content codes it
// (its dictionary's values and its data up to EI), a fraction of the decoded picture with its
// header and colour table, and the picture is decoded where it is used: painted, written anew,
// exported or edited. A page of a thousand small inline images then holds their coded bytes only.
// A JPEG is the exception: decoding one on every repaint costs far more than keeping its pixels.
#pragma once

#include "pdf/content/inline_image.h"

#include <memory>

namespace halvora {

class DocumentState;
struct ttext;

// The record's bilddi for an image that decoded to picture (when the interpreter met it): the
// picture itself for a JPEG, else the coded image, which InlinePictureOf decodes.
std::shared_ptr<dib> InlineRecordPicture(InlineImage coded, std::shared_ptr<dib> picture);

// The picture of inline-image record t (bildnr -1): decoded anew from the coded image the record
// keeps, or the picture it keeps decoded (a JPEG's, or one an edit put there). Null when the record has none with pixels.
std::shared_ptr<const dib> InlinePictureOf(const DocumentState& doc, const ttext& t);

// Puts t's decoded picture in its record, for the editing that hands out its pixels, and
// returns it; null as for InlinePictureOf.
const dib* DecodedInlinePicture(const DocumentState& doc, ttext& t);

}  // namespace halvora
