// The building blocks of the rewriter: the output writing routines, the header line, the document ID,
// the permission value and the encryption of an object copy.
#pragma once

#include "pdf/file/prepass/prepass_state.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

struct RewriteOptions;

// Appends to the output; the position is the number of bytes written so far.
class RewriteOutput {
public:
    explicit RewriteOutput(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    void WriteText(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void WriteBytes(const std::vector<uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    void WriteByte(uint8_t b) { bytes_.push_back(b); }
    void WriteLineCR(std::string_view text) {
        WriteText(text);
        WriteByte('\r');
    }
    void WriteLineCRLF(std::string_view text) {
        WriteText(text);
        WriteByte('\r');
        WriteByte('\n');
    }
    int64_t Position() const { return static_cast<int64_t>(bytes_.size()); }

private:
    std::vector<uint8_t>& bytes_;
};

// text with "0" in front until it has width characters.
std::string PadZeros(std::string text, size_t width);

// "%PDF-1.2" .. "%PDF-1.7" for the version box's index 0..5, "%PDF-1.3" for any other.
std::string VersionLine(int index);

struct DocumentId {
    std::string text;   // "<" 30 hexadecimal digits ">"
    std::string bytes;  // the 15 bytes they stand for
};
// MD5 of today's date, of the time and of the file name: the first 5 bytes of each.
DocumentId MakeDocumentId(const std::string& filename);

// The /P value: bits 7, 8 and 13 to 32 set, plus the chosen permissions.
int32_t PermissionValue(const RewriteOptions& options);

// The bytes of one string encrypted for object (number, generation) by the state's method;
// unchanged when the state does not encrypt.
std::string EncryptObjectString(const EncryptionState& security, std::string_view bytes, int32_t number,
                                int32_t generation);

// Encrypts the strings and streams of one working copy in place of object number.
void EncryptCopy(PrepassState& st, int32_t number, int32_t generation, std::vector<uint8_t>& copy);

}  // namespace halvora
