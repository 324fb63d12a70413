// The text of an RTF file as the export writes it: pieces go into a line buffer that is written
// as one line as soon as it holds more than 80 characters (a piece is never split); the colour
// table is collected from the objects written and put in front of the body at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halvora {

// Round (halves to even) and Trunc of a value, as RTF's decimal integers; out-of-range values
// are clamped to 32-bit integers and non-finite ones give 0.
std::u16string RtfRound(double v);
std::u16string RtfTrunc(double v);

// Backslash and braces escaped; a unit above 128 as "\u" with its value as the signed 16-bit
// number RTF reads, followed by the unit itself as the fallback character.
std::u16string EscapeRTFText(std::u16string_view s);

// Colours in the layout red | green << 8 | blue << 16; black and white come first.
class RtfColours {
public:
    RtfColours() {
        Index(0);
        Index(0xFFFFFF);
    }
    // The colour's index, adding it when new.
    int32_t Index(uint32_t colour);
    // "{\colortbl\red0\green0\blue0;...}".
    std::u16string Table() const;

private:
    std::vector<uint32_t> colours_;
    std::unordered_map<uint32_t, int32_t> index_;
};

// The line buffer; each finished line (without its line end) goes to the sink.
class RtfLines {
public:
    explicit RtfLines(std::function<void(std::u16string_view)> sink) : sink_(std::move(sink)) {}
    void Append(std::u16string_view s) {
        buffer_ += s;
        if (buffer_.size() > 80) WriteLine();
    }
    void WriteLine() {
        sink_(buffer_);
        buffer_.clear();
    }

private:
    std::function<void(std::u16string_view)> sink_;
    std::u16string buffer_;
};

}  // namespace halvora
