// The whole PDF file held in memory and the lexer that reads PDF tokens from it. The same
// buffer fields serve a decoded content stream while it is interpreted: the interpreter saves
// the file's buffer in ofi/oflen/ofpos, points fi/flen at the content and restores them after.
//
// Tokens are byte strings: one char per byte of the buffer, so binary bytes survive unchanged.
// Reading at or past flen yields the end marker CR (13) and still advances fpos, so every token
// and word ends at the end of the buffer and callers' loops end when fpos passes flen. Nothing is
// ever read outside [fi, fi + flen).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class FileBuffer {
public:
    static constexpr uint8_t kEndMarker = 13;

    // Takes ownership of the file's bytes and points the lexer at them (position 0).
    void Load(std::vector<uint8_t> bytes);
    // Points the lexer at foreign bytes (a decoded stream) without owning them.
    void Point(const uint8_t* data, int32_t length, int32_t position = 0);
    // Saves the current buffer into ofi/oflen/ofpos and points at other bytes; Restore undoes it.
    void SaveAndPoint(const uint8_t* data, int32_t length);
    void Restore();
    // Releases the owned file.
    void Free();
    const std::vector<uint8_t>& FileBytes() const { return file_; }

    void SetLexPos(int32_t p) { fpos = p; }
    int32_t GetLexPos() const { return fpos; }
    uint8_t ReadLexChar() { return fpos >= 0 && fpos < flen ? fi[fpos++] : (++fpos, kEndMarker); }
    // Copies count bytes from fpos; bytes outside the buffer read as 0. fpos advances by count.
    void ReadLexBytes(uint8_t* destination, int32_t count);
    std::string ReadLexChars(int32_t count);
    bool MatchLexString(std::string_view text);
    void StepBackToken();
    std::string ReadToken();
    std::string ReadRawWord();
    std::string ReadContentOperand();
    int32_t ReadIntToken();

    const uint8_t* fi = nullptr;
    int32_t flen = 0;
    int32_t fpos = 0;
    const uint8_t* ofi = nullptr;
    int32_t oflen = 0;
    int32_t ofpos = 0;

private:
    std::vector<uint8_t> file_;
};

}  // namespace halvora
