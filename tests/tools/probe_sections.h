// Optional sections of the probe's JSON, one file each so that they grow apart. Each returns the
// JSON text of its value (without the key), or an empty string when it has nothing to add.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {
class CommentLocator;
class DocumentState;
}

namespace probe {

// Escapes a UTF-8 text as a JSON string literal, quotes included.
std::string JsonString(const std::string& utf8);
std::string JsonNumber(double v);

// "objects" of a page (0-based index): the page's interpreted records. With split_forms the form
// XObjects are split into the page first (grouped ones too), so their records are the page's.
std::string PageObjectsJson(halvora::DocumentState& doc, int32_t pageIndex, bool split_forms);
// "text" and "runs" of a page: written as `"text": ..., "runs": [...]` (key included).
std::string PageTextJson(halvora::DocumentState& doc, int32_t pageIndex);
// "fonts" of a page: the font records of its /Font resources (value only).
std::string PageFontsJson(halvora::DocumentState& doc, int32_t pageIndex);
// "fonts" of the document: every font record, those of forms and appearances included.
std::string FontsJson(halvora::DocumentState& doc);
// "annotations" of a page (0-based index): every annotation record in list order. One locator of
// the document's records serves all its pages.
std::string PageAnnotationsJson(halvora::DocumentState& doc, const halvora::CommentLocator& locator, int32_t pageIndex);
// "pictures" of the document.
std::string PicturesJson(halvora::DocumentState& doc);

}  // namespace probe
