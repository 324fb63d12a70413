// The English numbered texts the pre-pass and the rewriter show, for runs without the
// translation tables; PrepassState::languageMessage replaces them when the application has them.
#pragma once

#include <string>

namespace halvora {

// Texts 5, 10, 26, 27 and 56; the empty text for any other number.
std::u16string EnglishPrepassText(int n);

// Said when a file is encrypted and no password given opens it.
std::u16string PasswordNeededText();

// Said when a file is encrypted, or is to be written encrypted, and the cipher library cannot
// be loaded: no password would help.
std::u16string CiphersMissingText();

}  // namespace halvora
