// The shown text of a form field's value under its format script. Scripts are not run: the calls
// of the standard number and percent formats are recognised in the script text and imitated;
// date and time formats leave the value as it is.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// The value ss0 as the format script s shows it; ss0 unchanged when s holds no recognised call.
std::u16string FormatFFString(std::u16string_view ss0, std::u16string_view s);

}  // namespace halvora
