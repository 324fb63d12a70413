// The appearance streams of annotations read from the file: their dictionaries and decoded bytes
// while the document opens, their fonts and pictures registered under a pseudo page number of
// their own, and their interpretation into display objects scaled to the annotation's rectangle.
#pragma once

#include "model/comment_record.h"

#include <array>
#include <optional>

namespace halvora {

class DocumentState;
struct TPageRec;

// Reads the appearance streams of all records of the page.
void ReadAppearanceStreams(DocumentState& doc, TPageRec& page);

// The matrix the stream is interpreted with: its /Matrix followed by the scale that gives the
// transformed bounding box the size of the rectangle; nothing when that box is empty.
std::optional<std::array<float, 6>> InitialAppearanceMatrix(const TComment& c, const TComAppearance& a);

// Interprets one appearance stream of c into its objects list (nothing without a stream).
void InterpretAppearance(DocumentState& doc, const TComment& c, TComAppearance& a);

// Interprets every appearance stream of every record of the page into its objects list.
void InterPretComAppearances(DocumentState& doc, TPageRec& page);

}  // namespace halvora
