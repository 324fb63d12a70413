// Whole-document clean-up: objects removed by kind page by page, invalid pictures, duplicate
// pages, and the size reduction that drops unused resource entries and unreachable objects.
#pragma once

#include <cstdint>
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

// The pages that repeat an earlier page: equal decoded content and equal resources (the same
// objects under the same names). Pages whose content is not decoded are never duplicates.
std::vector<bool> DuplicatePages(DocumentState& doc);

// "Remove duplicate pages...": marks them and deletes them finally.
int32_t RemoveDuplicatepagesExecute(DocumentState& doc);

// The resource names a decoded content stream uses (fonts by Tf, XObjects by Do, graphics states,
// shadings, patterns and colour spaces by their operators, colour spaces of inline images).
void CollectUsedRefNames(DocumentState& doc, std::span<const uint8_t> content, std::set<std::string>& names);

// "Remove unused ressources and objects...": resource entries no content uses and objects no
// reference reaches are left out, through two rewrite cycles; the document keeps its name. The
// number of objects removed.
int32_t FileReducefilesize(DocumentState& doc);

}  // namespace halvora
