// A strict reader's view of a written file's streams: each stream's /Length must end its data
// exactly at an end-of-line marker followed by "endstream". Readers that trust /Length (and
// qpdf --check, which warns and recovers) see anything else as a damaged file.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace halvora::testing {

namespace stream_length_detail {

inline bool Blank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; }

// The unsigned integer at p after blanks; -1 when there is none. p moves past it.
inline long long Integer(std::string_view s, size_t& p) {
    while (p < s.size() && Blank(s[p])) ++p;
    if (p >= s.size() || !std::isdigit(static_cast<unsigned char>(s[p]))) return -1;
    long long v = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])) && v < (1LL << 40)) v = v * 10 + (s[p++] - '0');
    return v;
}

// The value of the dictionary's own /Length (depth 1), through a reference when it is one.
inline long long DeclaredLength(std::string_view file, std::string_view dict) {
    int depth = 0;
    for (size_t i = 0; i < dict.size(); ++i) {
        if (dict.compare(i, 2, "<<") == 0) {
            ++depth;
            ++i;
        } else if (dict.compare(i, 2, ">>") == 0) {
            --depth;
            ++i;
        } else if (depth == 1 && dict.compare(i, 7, "/Length") == 0 && i + 7 < dict.size() &&
                   (Blank(dict[i + 7]) || std::isdigit(static_cast<unsigned char>(dict[i + 7])))) {
            size_t p = i + 7;
            const long long a = Integer(dict, p);
            size_t q = p;
            const long long g = Integer(dict, q);
            while (q < dict.size() && Blank(dict[q])) ++q;
            if (a < 0 || g < 0 || q >= dict.size() || dict[q] != 'R') return a;
            const std::string header = std::to_string(a) + " " + std::to_string(g) + " obj";
            for (size_t at = file.find(header); at != std::string_view::npos; at = file.find(header, at + 1)) {
                if (at > 0 && !Blank(file[at - 1])) continue;
                size_t v = at + header.size();
                return Integer(file, v);
            }
            return -1;
        }
    }
    return -1;
}

}  // namespace stream_length_detail

// One line per stream whose /Length does not end its data at EOL + "endstream"; empty when all do.
inline std::vector<std::string> StreamLengthFaults(std::string_view file) {
    using namespace stream_length_detail;
    std::vector<std::string> faults;
    size_t from = 0;
    for (size_t kw = file.find("stream", from); kw != std::string_view::npos; kw = file.find("stream", from)) {
        from = kw + 6;
        if (kw >= 3 && file.compare(kw - 3, 3, "end") == 0) continue;
        size_t back = kw;
        while (back > 0 && Blank(file[back - 1])) --back;
        if (back < 2 || file.compare(back - 2, 2, ">>") != 0) continue;
        size_t data = kw + 6;
        if (file.compare(data, 2, "\r\n") == 0) {
            data += 2;
        } else if (data < file.size() && file[data] == '\n') {
            data += 1;
        } else {
            faults.push_back("no end of line after \"stream\" at " + std::to_string(kw));
            continue;
        }
        const size_t obj = file.rfind(" obj", kw);
        const size_t dictStart = obj == std::string_view::npos ? 0 : obj + 4;
        const long long length = DeclaredLength(file, file.substr(dictStart, back - dictStart));
        const size_t endstream = file.find("endstream", data);
        if (endstream == std::string_view::npos) {
            faults.push_back("no \"endstream\" after " + std::to_string(data));
            break;
        }
        from = endstream + 9;
        bool good = length >= 0 && data + static_cast<size_t>(length) <= endstream;
        if (good) {
            const std::string_view gap = file.substr(data + static_cast<size_t>(length), endstream - data - static_cast<size_t>(length));
            good = gap.empty() || gap == "\n" || gap == "\r\n" || gap == "\r";
        }
        if (!good) {
            faults.push_back("stream at " + std::to_string(data) + ": /Length " + std::to_string(length) + ", " +
                             std::to_string(endstream - data) + " bytes before \"endstream\"");
        }
    }
    return faults;
}

}  // namespace halvora::testing
