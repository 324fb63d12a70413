// What keeps a written file from being PDF/A-1b, judged from its bytes before they are committed:
// what the conversion cannot remove (fonts without program, transparency, CMYK colour, LZW or JPX
// data, scripts, launch actions, embedded files) and what the save itself must provide (version
// 1.4 header, output intent, metadata, no encryption, no object streams).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvora {

// One line per kind of finding, naming the kind and the first objects that show it ("soft mask
// (objects 12, 15)"); empty for a file that passes every check.
std::vector<std::string> PdfaFindings(std::string_view file);

}  // namespace halvora
