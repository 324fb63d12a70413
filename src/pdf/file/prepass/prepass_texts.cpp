// The English numbered texts of the pre-pass and the rewriter.
#include "pdf/file/prepass/prepass_texts.h"

#include "foundation/utf.h"
#include "platform/lazy_nettle.h"

namespace halvora {

// Supplies fixed English messages, some picked by number and two by function. The numbers are
// shared with the callers, as with text 10 for an unknown stream filter, so they must not be
// reassigned. Texts ending in a colon and a space leave room for a name to follow.
std::u16string EnglishPrepassText(int n) {
    switch (n) {
        case 5: return u"Error: can not create the following file: ";
        case 10: return u"This compression is not supported: ";
        case 26:
            return u"This is not a valid PDF file! If you can open this file in Acrobat Reader please send the "
                   u"pdf file to our support team and we will fix the problem.";
        case 27: return u"Couldn't open the file: ";
        case 56: return u"Please close the file in the Acrobat Reader if it is open!";
        default: return u"";
    }
}

std::u16string PasswordNeededText() {
    return u"This file is encrypted: it opens only with its password, and no password given was accepted.";
}

// The library name comes from kNettleLibrary, so the message follows that constant.
std::u16string CiphersMissingText() {
    return u"Encrypted files are read and written with the library " + FromUtf8(kNettleLibrary) +
           u", which cannot be loaded: install it and try again.";
}

}  // namespace halvora
