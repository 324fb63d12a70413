/*
 * Turns cross-reference rows into index text and binary data in two passes: the first finds the
 * largest fields and so the widths, the second writes each row in 1 + w2 + w3 bytes.
 */
#include "pdf/file/xref_stream_rows.h"

#include <algorithm>

namespace halvora {

namespace {

int BytesFor(int64_t value) {
    // Zero still takes one byte, and 65536 takes three; testing n < 8 first keeps the shift below
    // 64 bits.
    int n = 1;
    while (n < 8 && (value >> (8 * n)) != 0) ++n;
    return n;
}

void AppendBigEndian(std::string& out, int64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

XRefStreamRows FormatXRefStreamRows(const std::vector<XRefStreamRow>& rows) {
    XRefStreamRows out;
    int64_t field2 = 0, field3 = 0;
    for (const XRefStreamRow& r : rows) {
        field2 = std::max(field2, r.field2);
        field3 = std::max(field3, r.field3);
    }
    out.w2 = BytesFor(field2);
    out.w3 = BytesFor(field3);
    for (size_t i = 0; i < rows.size();) {
        // Numbers 3, 4, 7 give "3 2 7 1"; a repeated or lower number starts a new run.
        size_t run = 1;
        while (i + run < rows.size() && rows[i + run].number == rows[i + run - 1].number + 1) ++run;
        if (!out.index.empty()) out.index += ' ';
        out.index += std::to_string(rows[i].number) + " " + std::to_string(run);
        for (size_t k = i; k < i + run; ++k) {
            out.data += static_cast<char>(rows[k].type);
            AppendBigEndian(out.data, rows[k].field2, out.w2);
            AppendBigEndian(out.data, rows[k].field3, out.w3);
        }
        i += run;
    }
    return out;
}

}  // namespace halvora
