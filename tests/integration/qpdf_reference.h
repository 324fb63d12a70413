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
    // The same with one line end (CR LF, LF or CR) cut from the end of each stream: where qpdf
    // finds the length of a stream by looking for "endstream", it keeps the line end before the
    // keyword in the data, which the opening counts to the syntax. Both read the same operators.
    std::string contentlineends;
    // False when qpdf cannot decode a content stream with a filter that the opening decodes:
    // qpdf then gives no content to compare with.
    bool contentknown = true;
};

// Pages from `qpdf --json --json-key=pages --json-key=qpdf --decode-level=generalized
// --json-stream-data=inline`; nothing (with the reason) when the output does not say enough.
std::optional<std::vector<ReferencePage>> ReferencePages(const JsonValue& json, std::string& why);

// Cuts the zero bytes that pad the end of the joined content, with the line feed after them; no
// byte that is not zero is cut, other than that one line feed.
void TrimPageContent(std::string& content);

}  // namespace halvora::integration
