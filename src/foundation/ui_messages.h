// The numbered texts of message boxes and status lines, in English. They are shown through
// Translation::LanguageMessage, which translates them into the current language.
#pragma once

#include <array>
#include <string_view>

namespace halvora {

inline constexpr int kUIMessageCount = 205;

// Entry n for n = 1 ... 205; entry 0 and numbers the program does not use are empty. Several
// numbers share a text, and a trailing blank belongs to the text (the caller appends a value).
extern const std::array<std::u16string_view, kUIMessageCount + 1> UIMessages;

}  // namespace halvora
