// Builds small PDF files with classic cross-reference sections in memory, so that tests of the
// reader can state offsets, damaged tables and update chains exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace halvora::testing {

// One row of a cross-reference section. offset < 0 takes the recorded header position of num.
struct XRefRow {
    int num = 0;
    char type = 'n';
    int64_t offset = -1;
    int gen = 0;
};

class ClassicPdf {
public:
    explicit ClassicPdf(std::string_view header = "%PDF-1.4\n") : text(header) {}

    // Appends "num gen obj" LF body LF "endobj" LF and records where the header begins.
    ClassicPdf& Obj(int num, std::string_view body, int gen = 0) {
        at[num] = static_cast<int64_t>(text.size());
        text += std::to_string(num) + " " + std::to_string(gen) + " obj\n";
        text += body;
        text += "\nendobj\n";
        return *this;
    }

    ClassicPdf& Raw(std::string_view bytes) {
        text += bytes;
        return *this;
    }

    // Appends a section whose rows are grouped into subsections of consecutive numbers, then
    // "trailer" and the given dictionary. Returns where "xref" begins.
    int64_t XRef(const std::vector<XRefRow>& rows, std::string_view trailer) {
        const int64_t start = static_cast<int64_t>(text.size());
        text += "xref\n";
        size_t i = 0;
        while (i < rows.size()) {
            size_t j = i + 1;
            while (j < rows.size() && rows[j].num == rows[j - 1].num + 1) ++j;
            text += std::to_string(rows[i].num) + " " + std::to_string(j - i) + "\n";
            for (; i < j; ++i) text += Row(rows[i]);
        }
        text += "trailer\n";
        text += trailer;
        text += "\n";
        return start;
    }

    // The usual tail: startxref, the offset and the end marker.
    ClassicPdf& StartXRef(int64_t p) {
        text += "startxref\n" + std::to_string(p) + "\n%%EOF\n";
        return *this;
    }

    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(text.begin(), text.end()); }

    std::string text;
    std::map<int, int64_t> at;

private:
    std::string Row(const XRefRow& r) const {
        int64_t offset = r.offset;
        if (offset < 0) {
            auto it = at.find(r.num);
            offset = it == at.end() ? 0 : it->second;
        }
        char line[32];
        std::snprintf(line, sizeof line, "%010lld %05d %c \n", static_cast<long long>(offset), r.gen, r.type);
        return line;
    }
};

// Rows for objects 0 (free head) and 1..n at their recorded headers.
inline std::vector<XRefRow> AllRows(int n) {
    std::vector<XRefRow> rows{{0, 'f', 0, 65535}};
    for (int i = 1; i <= n; ++i) rows.push_back({i});
    return rows;
}

}  // namespace halvora::testing
