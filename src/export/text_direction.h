// Text drawn from the left turned back into the order it is read, for files whose readers lay
// text out by the Unicode rules.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// Text as a page draws it, from the left, in the order it is read: each stretch from a
// right-to-left letter (or a number just left of it) to the last such letter before a
// left-to-right one is reversed, keeping a number ("2024", "12.5") in its order and turning
// paired brackets round. A reader that lays out text by the
// Unicode rules then shows it as the page did. Text without right-to-left letters stays as it is.
// Unlike ReadingOrder (text_lines.h), which reads a run only of right-to-left letters and
// neutrals, this turns each right-to-left stretch of a mixed run as well.
std::u16string TextInReadingOrder(std::u16string_view drawn);

}  // namespace halvora
