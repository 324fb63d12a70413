// An embedded Type 1 program (/FontFile: clear text, eexec-encrypted part, trailer) grown by one
// glyph: the charstring encrypted and added to /CharStrings, optionally a code added to the
// program's own /Encoding array, and the private part encrypted again. The other glyphs and the
// subroutines are kept byte for byte.
#pragma once

#include "pdf/content/charstring_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvora {

class Type1Program {
public:
    // Nothing when the data has no eexec part, /CharStrings cannot be found in it, or an entry
    // runs past the data.
    static std::optional<Type1Program> Read(std::span<const uint8_t> data);

    double UnitsPerEm() const { return unitsperem_; }
    // Whether /Encoding is an array of the program's own (not StandardEncoding).
    bool HasOwnEncoding() const { return encodingend_ > 0; }

    // The program with the glyph added under name; with code, the program's /Encoding gives it
    // that code. Nothing when the name or the code is taken.
    std::optional<std::vector<uint8_t>> WithGlyph(const std::string& name, const GlyphOutline& outline,
                                                  std::optional<uint8_t> code) const;

private:
    std::string clear_;    // up to and with the blank after eexec
    std::string private_;  // decrypted, with the four leading bytes
    size_t charstringscount_ = 0, countfrom_ = 0, countto_ = 0;  // "N dict": N's place in private_
    size_t charstringsend_ = 0;  // where the "end" of /CharStrings begins
    std::string rd_ = "RD", nd_ = "ND";
    std::vector<std::string> glyphnames_;
    std::vector<uint8_t> codes_;  // codes of the /Encoding array
    size_t encodingend_ = 0;      // in clear_: where the array's closing "readonly def"/"def" begins
    int32_t leniv_ = 4;
    double unitsperem_ = 1000;
};

// /Length1, /Length2 and /Length3 of a Type 1 program: the clear text with the blank after
// eexec, the encrypted part, and the trailer of zeros and cleartomark. Nothing without eexec.
std::optional<std::array<size_t, 3>> Type1Lengths(std::span<const uint8_t> data);

}  // namespace halvora
