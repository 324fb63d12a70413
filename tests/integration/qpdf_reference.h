// What qpdf says a file's pages are: effective media box, rotation, and the page content as the
// opening joins it (each decoded content stream followed by LF, trailing zero bytes trimmed).
#pragma once

#include "json_value.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora::integration {

struct ReferencePage {
    bool hasmedia = false;
    std::array<double, 4> media{};  // normalised: x1 <= x2, y1 <= y2
    int rotate = 0;                 // 0 ... 359
    bool rotateinherited = false;   // the page object itself has no /Rotate, a page-tree node does
    std::string content;            // joined and trimmed like the page buffer of the opening
};

// Pages from `qpdf --json --json-key=pages --json-key=qpdf --decode-level=generalized
// --json-stream-data=inline`; nothing (with the reason) when the output does not say enough.
std::optional<std::vector<ReferencePage>> ReferencePages(const JsonValue& json, std::string& why);

// The opening's trim of the joined page buffer: at most one of 6, 5, 4 or 3 bytes when that byte
// is zero, then 2 and then 1 in the same way.
void TrimPageContent(std::string& content);

// Whether the file's newest cross-reference section is a classic table and the file uses neither
// cross-reference streams nor object streams anywhere.
bool ClassicTableOnly(std::string_view bytes);

}  // namespace halvora::integration
