// Whole-document clean-up: objects removed by kind page by page, invalid pictures, duplicate
// pages, and the size reduction that drops unused resource entries and unreachable objects.
#pragma once

#include "document/empty_pages.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// Interprets page p (1-based) as the current and selection page; false when its content is not
// decoded.
bool InterpretForSelection(DocumentState& doc, int32_t p);

// "Remove all text objects" (text set) or "Remove all pictures and graphics": every page's
// objects of the kind are deleted through one rewrite of its content. Pages whose content is not
// decoded stay as they were. The number of pages changed.
int32_t RemoveObjectsOfKind(DocumentState& doc, bool text);

// "Remove invalid pictures": picture objects whose picture could not be decoded (or whose name
// names none) are cut. The number removed.
int32_t RemoveInvalidPictures(DocumentState& doc);

// "Remove all shading objects on this page": the current page's "sh" objects. False when there
// was none, or the page's content is not decoded (message 53).
bool RemoveShadingActionExecute(DocumentState& doc);

// The pages that repeat an earlier page: equal decoded content and equal resources (under the same
// names, objects that hold the same things, whatever their numbers). Pages whose content is not
// decoded are never duplicates.
std::vector<bool> DuplicatePages(DocumentState& doc);

// "Remove duplicate pages...": marks them and deletes them finally.
int32_t RemoveDuplicatepagesExecute(DocumentState& doc);

// The pages that repeat the page just before them pixel for pixel, each rendered at zoom. A page
// that renders no picture, or whose content is not decoded, is never a duplicate and ends the
// run of equal pages. Nothing when the progress was cancelled.
std::optional<std::vector<bool>> DuplicatePagesByPixels(DocumentState& doc, const PageRenderer& render, double zoom);

// "Remove duplicate pages and compare pixels not source code...": marks them and deletes them
// finally. The number of pages removed; -1 when cancelled (nothing marked or removed).
int32_t RemoveDuplicatePagesComparePixels(DocumentState& doc, const PageRenderer& render, double zoom);

// The resource names a decoded content stream uses (fonts by Tf, XObjects by Do, graphics states,
// shadings, patterns and colour spaces by their operators, colour spaces of inline images).
void CollectUsedRefNames(DocumentState& doc, std::span<const uint8_t> content, std::set<std::string>& names);

// "Remove unused ressources and objects...": resource entries no content uses and objects no
// reference reaches are left out, through two rewrite cycles; the document keeps its name. The
// number of objects removed.
int32_t FileReducefilesize(DocumentState& doc);

// "Remove all embedded fonts and unused objects and save as...": a copy of the document without
// font programs, reduced as above, written to target. The open document is left as it is (it is
// copied through a private temporary file and the work done on the copy). False when nothing
// was written; removed gets the number of objects the reduction left out.
bool RemoveAllEmbeddedFontsAndSave(DocumentState& doc, const std::string& target, int32_t* removed = nullptr);

}  // namespace halvora
