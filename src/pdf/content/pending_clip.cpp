/*
 * Scans a content stream token by token, without interpreting it, to find whether a clip operator
 * is still waiting at its end. The tokens come from the document's own file buffer, redirected to
 * the given bytes for the scan. A later clip operator replaces an earlier one and a painting
 * operator uses it up: "W n" ends with 0, "W n W*" with 2.
 */
#include "pdf/content/pending_clip.h"

#include "model/document_state.h"
#include "model/file_buffer.h"

#include <algorithm>
#include <string>

namespace halvora {

namespace {

bool PaintsPath(const std::string& op) {
    // n draws nothing but still ends the path, so it also consumes the clip.
    return op == "S" || op == "s" || op == "f" || op == "F" || op == "f*" || op == "B" || op == "B*" || op == "b" ||
           op == "b*" || op == "n";
}

bool IsWhiteByte(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }

// Past an inline image's data: the EI that stands alone after it, or the end.
int32_t AfterInlineData(const uint8_t* data, int32_t from, int32_t length) {
    // Starts at 1 at the earliest because the byte before the candidate is examined.
    for (int32_t i = std::max(from, 1); i + 1 < length; ++i) {
        if (data[i] == 'E' && data[i + 1] == 'I' && IsWhiteByte(data[i - 1]) &&
            (i + 2 == length || IsWhiteByte(data[i + 2]))) {
            return i + 2;
        }
    }
    return length;
}

}  // namespace

uint8_t ClipPendingAtEnd(DocumentState& doc, std::span<const uint8_t> content) {
    FileBuffer& fb = doc.fb;
    const auto length = static_cast<int32_t>(std::min<size_t>(content.size(), FileBuffer::kMaxLength));
    uint8_t pending = 0;
    const LexerRedirect redirect(fb, content.data(), length);
    while (fb.fpos < fb.flen) {
        const int32_t before = fb.fpos;
        const std::string token = fb.ReadContentOperand();
        if (token == "W") {
            pending = 1;
        } else if (token == "W*") {
            pending = 2;
        } else if (PaintsPath(token)) {
            pending = 0;
        } else if (token == "ID") {
            // Image data is raw bytes that could read as W or n, so the scan jumps past it.
            fb.fpos = AfterInlineData(content.data(), fb.fpos, length);
        }
        if (fb.fpos <= before) break;  // no progress: the rest is not content
    }
    return pending;
}

}  // namespace halvora
