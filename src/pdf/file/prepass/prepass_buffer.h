// The pre-pass's own buffer and lexer. It holds one whole file (or, for a while, an object copy
// or a decoded stream put in its place) and reads tokens, raw words and numbers from it by the
// pre-pass's rules, apart from the main reader's FileBuffer. Nothing is ever read outside the
// current block: at its end every reader sees the end marker and returns what it has collected.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class PrepassBuffer {
public:
    // Returned by PrepassReadChar at or after the end of the block; no byte has this value.
    static constexpr int kEndMarker = -1;

    // The current block, its length and the position, as saved before another block is lexed.
    struct Saved {
        uint8_t* data = nullptr;
        int32_t length = 0;
        int32_t pos = 0;
    };

    // Takes the whole file and makes it the current block at position 0. Files of 2 GiB and more
    // do not fit the 32-bit positions; the caller refuses them before.
    void LoadFile(std::vector<uint8_t> bytes);
    // Releases the whole file; the current block becomes empty.
    void FreeFile();
    bool HasFile() const { return hasFile_; }
    std::vector<uint8_t>& FileBytes() { return file_; }
    // Makes the whole file the current block again (position 0).
    void InstallFile();

    Saved Save() const { return Saved{data_, length_, pos_}; }
    // Lexes another block from position 0; the block must outlive its use.
    void Install(uint8_t* data, int32_t length);
    void Install(std::vector<uint8_t>& block);
    void Restore(const Saved& saved);

    uint8_t* Data() const { return data_; }
    int32_t Length() const { return length_; }
    bool AtEnd() const { return pos_ >= length_; }

    // Positions outside the block are clamped to 0 .. length.
    void PrepassSetPos(int32_t position);
    int32_t PrepassGetPos() const { return pos_; }
    // Copies count bytes from the position (fewer at the end of the block) and advances past them.
    std::vector<uint8_t> PrepassReadBytes(int32_t count);
    int PrepassReadChar();
    std::string PrepassReadChars(int32_t count);
    // Compares the next text.size() characters with text; the position moves by that many
    // characters (at most to the end) whatever the result.
    bool PrepassMatchText(std::string_view text);
    // Back over LF, CR and blanks before the position, then to the start of the word there: just
    // after the CR or LF before it, or onto the blank before it.
    void PrepassBackWord();

    // The next token; empty when the position is on white space (which is then skipped) or at the
    // end. After "stream" one end of line is consumed and the position is on the stream data.
    std::string PrepassReadToken();
    // The same rules with "%" an ordinary character (no comments).
    std::string PrepassReadTokenText();
    // Characters up to white space, "[" or "<" (the stopping character is consumed).
    std::string PrepassReadRawWord();
    // The next token as a decimal integer; 0 when it is none (or does not fit 32 bits).
    int32_t PrepassReadInt();

    static bool IsWhite(int c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

private:
    int Peek() const { return pos_ < length_ ? data_[pos_] : kEndMarker; }
    std::string ReadTokenWithRules(bool comments);
    void SkipWhite();
    void SkipComment();
    void SkipStreamLineEnd();
    void ReadLiteralInto(std::string& token);
    void ReadHexInto(std::string& token);

    std::vector<uint8_t> file_;
    bool hasFile_ = false;
    uint8_t* data_ = nullptr;
    int32_t length_ = 0;
    int32_t pos_ = 0;
};

// Lexes another block for the lifetime of the scope and puts the previous block back after.
class PrepassBlockScope {
public:
    PrepassBlockScope(PrepassBuffer& buffer, uint8_t* data, int32_t length)
        : buffer_(buffer), saved_(buffer.Save()) {
        buffer_.Install(data, length);
    }
    PrepassBlockScope(PrepassBuffer& buffer, std::vector<uint8_t>& block)
        : buffer_(buffer), saved_(buffer.Save()) {
        buffer_.Install(block);
    }
    ~PrepassBlockScope() { buffer_.Restore(saved_); }
    PrepassBlockScope(const PrepassBlockScope&) = delete;
    PrepassBlockScope& operator=(const PrepassBlockScope&) = delete;

private:
    PrepassBuffer& buffer_;
    PrepassBuffer::Saved saved_;
};

// Reads a decimal integer token ("+"/"-" and digits, within 32 bits); false when it is none.
bool ParsePrepassInt(std::string_view token, int32_t& value);

}  // namespace halvora
