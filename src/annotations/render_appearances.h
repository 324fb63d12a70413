// The appearance pass of a save: default appearances (/DA), default resources (/DR) and
// appearance streams of the form fields brought up to date with their values, colours, borders,
// fonts and rotation. Works on the records only; the writer stores them afterwards.
#pragma once

#include "annotations/comment_links.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

// The whole pass. helvobj and zadbobj are the numbers of the form fonts /Helv and /ZaDb.
void RenderFieldAppearances(DocumentState& doc, int32_t helvobj, int32_t zadbobj);

// The normal appearance a save would give the changed text or choice field at `at`, built on a
// copy of its record: the document is left as it is. Nothing for a record without one to show.
// locator, when given, is one the caller holds for the document as it is (a page of many fields
// then does not build one per field).
std::optional<TComAppearance> FieldAppearanceAsSaved(DocumentState& doc, CommentPos at,
                                                     const CommentLocator* locator = nullptr);

// The width of text at size in the field's font (its chosen font, the font its appearance
// names, or Helvetica).
float FieldTextWidth(const DocumentState& doc, const TComment& c, std::u16string_view text, float size);

// Whether the form asks viewers to build field appearances (/NeedAppearances true).
bool FormNeedsAppearances(const DocumentState& doc);

// Whether a widget that would get a new appearance (none of its own, or a push button) gets one:
// a field read from the file keeps what it came with until it is changed, unless it has no
// appearance and the form asks for them. A new field always gets one.
bool BuildsNewAppearance(const TComment& c, bool needappearances);

// Whether the record is a push button that shows an icon of its own (/MK /I).
bool KeepsIconAppearance(const TComment& c, int32_t btntype);

}  // namespace halvora
