// The whole PDF file held in memory and the lexer that reads PDF tokens from it. The same
// buffer fields serve a decoded content stream while it is interpreted: the interpreter saves
// the file's buffer in ofi/oflen/ofpos, points fi/flen at the content and restores them after.
//
// Tokens are byte strings: one char per byte of the buffer, so binary bytes survive unchanged.
// Reading at or past flen yields the end marker CR (13) and still advances fpos, so every token
// and word ends at the end of the buffer and callers' loops end when fpos passes flen. Nothing is
// ever read outside [fi, fi + flen).
#pragma once

#include "platform/mapped_file.h"
#include "platform/reserved_bytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class FileBuffer {
public:
    static constexpr uint8_t kEndMarker = 13;
    // Longest buffer the lexer takes: one below the int32 range, so fpos can always pass flen.
    static constexpr int32_t kMaxLength = INT32_MAX - 1;

    // Takes ownership of the file's bytes and points the lexer at them (position 0). Bytes beyond
    // kMaxLength are not lexed.
    void Load(std::vector<uint8_t> bytes);
    // Copies the bytes into a block that keeps room behind them up to the lexer's reach and points
    // the lexer at it, so that objects appended later (AppendToFile) move nothing: every pointer
    // and position into the file stays valid. False, with the buffer unchanged, when the system
    // gives no such room.
    bool LoadWithRoom(std::span<const uint8_t> bytes);
    // Appends bytes behind the owned ones of a buffer loaded with room; where they start, or
    // nothing when there is no room (or the buffer was not loaded with room). A lexer pointing
    // at the file sees the new length.
    std::optional<int32_t> AppendToFile(std::span<const uint8_t> bytes);
    // Takes ownership of a mapped file and points the lexer at it (position 0). Bytes beyond
    // kMaxLength are not lexed.
    void LoadMapped(MappedFile file);
    // Hands the owned bytes of a buffer loaded by Load or LoadMapped over to the caller (a mapped
    // file as a copy); the lexer then points at nothing.
    std::vector<uint8_t> TakeFile();
    // Points the lexer at foreign bytes (a decoded stream) without owning them. Pointed at the
    // owned file, the lexer always sees all of it, whatever length it is handed: a reader that
    // saved the length before objects were appended gives back the whole file.
    void Point(const uint8_t* data, int32_t length, int32_t position = 0);
    // Saves the current buffer into ofi/oflen/ofpos and points at other bytes; Restore undoes it.
    void SaveAndPoint(const uint8_t* data, int32_t length);
    void Restore();
    // Releases the owned file.
    void Free();
    // The owned file, whichever way it was loaded.
    std::span<const uint8_t> FileBytes() const {
        if (mapped_.mapped()) return {mapped_.data(), mapped_.size()};
        return grown_.reserved() ? std::span<const uint8_t>(grown_.data(), grown_.size()) : std::span<const uint8_t>(file_);
    }
    // Whether the owned file is mapped and changed on disk since: its bytes may no longer be the
    // ones that were opened.
    bool FileChanged() const { return mapped_.Changed(); }
    // The length the lexer sees of the owned file.
    int32_t FileLength() const;

    void SetLexPos(int32_t p) { fpos = p; }
    int32_t GetLexPos() const { return fpos; }
    uint8_t ReadLexChar() {
        if (fpos >= 0 && fpos < flen) return fi[fpos++];
        Advance(1);
        return kEndMarker;
    }
    // Copies count bytes from fpos; bytes outside the buffer read as 0. fpos advances by count.
    void ReadLexBytes(uint8_t* destination, int32_t count);
    // The next count characters as ReadLexChar gives them (end markers past the end).
    std::string ReadLexChars(int32_t count);
    // Reads text.size() characters and tells whether they equal text.
    bool MatchLexString(std::string_view text);
    // Moves back over line ends and spaces, then over the word before them (backward searches).
    void StepBackToken();
    // The next PDF token, strings and names exactly as written; consumes the white space after it.
    std::string ReadToken();
    // The characters up to the next white space, '[' or '<' (which is consumed, not returned).
    std::string ReadRawWord();
    // One content-stream operand or operator; strings, hex strings and arrays come whole.
    std::string ReadContentOperand();
    // ReadToken as a decimal int32; 0 when the token is not an integer or does not fit.
    int32_t ReadIntToken();

    const uint8_t* fi = nullptr;
    int32_t flen = 0;
    int32_t fpos = 0;
    const uint8_t* ofi = nullptr;
    int32_t oflen = 0;
    int32_t ofpos = 0;

private:
    // Moves fpos by n (n may be negative), saturating instead of overflowing.
    void Advance(int64_t n);
    // Reads white space up to the next other character and stands on it, or runs past flen.
    void SkipWhiteAfterToken();

    std::vector<uint8_t> file_;
    ReservedBytes grown_;  // the file when loaded with room (file_ is then empty)
    MappedFile mapped_;    // the file when mapped (file_ and grown_ are then empty)
};

// Points the lexer at other bytes for its lifetime; the lexer goes back to the buffer and
// position it had, whatever the reader in between did.
class LexerRedirect {
public:
    LexerRedirect(FileBuffer& fb, const uint8_t* data, int32_t length)
        : fb_(fb), fi_(fb.fi), flen_(fb.flen), fpos_(fb.fpos) {
        fb_.Point(data, length, 0);
    }
    ~LexerRedirect() { fb_.Point(fi_, flen_, fpos_); }
    LexerRedirect(const LexerRedirect&) = delete;
    LexerRedirect& operator=(const LexerRedirect&) = delete;

private:
    FileBuffer& fb_;
    const uint8_t* fi_;
    int32_t flen_;
    int32_t fpos_;
};

}  // namespace halvora
