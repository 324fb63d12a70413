// Registering the document's patterns and reading them: the pattern dictionary, the content of a
// tiling pattern, the shading of a shading pattern, and the merging of each tiling pattern's
// resources into the document lists.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvora {

class DocumentState;
struct TPatternRec;

// Patterns nested inside patterns are merged one level per pass; deeper nesting (or a pattern
// that names itself through its resources) stops here.
inline constexpr int32_t kMaxPatternPasses = 32;

// One entry of a page's /Pattern sub-dictionary: a new record for that page (never shared).
void RegisterPagePattern(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos);
// A pattern of a form's or pattern's resources under its new name, valid on every page.
void AppendMergedPattern(DocumentState& doc, std::u16string_view newname, int32_t pos);

// Processes every pattern not yet processed, in passes, until merging appends no more patterns.
void ReadinPatterns(DocumentState& doc);

// Fills the resource sub-dictionary positions of the pattern (when it has /Resources and is not
// processed yet).
void ParsePatternRessourcen(DocumentState& doc, TPatternRec& pattern);

}  // namespace halvora
