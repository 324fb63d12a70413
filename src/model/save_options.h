// The encryption choices of the save options, as the security tab of the main window shows them.
// Opening an encrypted file copies its settings here so that a later save can encrypt it again.
// The passwords live in memory only: they are never written to the options file or a log.
#pragma once

#include <string>

namespace halvora {

struct SaveEncryptionOptions {
    bool EncryptCheck = false;
    bool NoEncryptCheck = true;
    bool AutoDecryptCheck = false;  // "decrypt automatically": opened files save without encryption
    std::string OPassED;            // owner password
    std::string UPassEd;            // user password
    // Permissions: print, modify, copy, annotate, fill in, accessibility, assemble (CheckBox2..8)
    // and high-quality print (CheckBox9).
    bool CheckBox2 = false, CheckBox3 = false, CheckBox4 = false, CheckBox5 = false;
    bool CheckBox6 = false, CheckBox7 = false, CheckBox8 = false, CheckBox9 = false;
    bool bit128encCheck = false;
};

}  // namespace halvora
