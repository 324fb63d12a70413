// The small PDF reader of the security tests (see mini_pdf.h).
#include "pdf/file/security/mini_pdf.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace halvora::test {
namespace {

bool IsWhite(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsDelimiter(char c) {
    return IsWhite(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}
bool IsNumber(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(uint8_t(c)); });
}

}  // namespace

bool MiniPdf::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    LoadBytes(std::string(std::istreambuf_iterator<char>(in), {}));
    return true;
}

void MiniPdf::LoadBytes(std::string bytes) {
    bytes_ = std::move(bytes);
    headers_.clear();
    encryptEntry.reset();
    idToken.clear();
    // Object headers: "n g obj", the last one of a number wins.
    for (size_t at = bytes_.find("obj"); at != std::string::npos; at = bytes_.find("obj", at + 3)) {
        size_t p = at;
        auto back = [&](auto pred) {
            const size_t end = p;
            while (p > 0 && pred(bytes_[p - 1])) --p;
            return bytes_.substr(p, end - p);
        };
        back(IsWhite);
        const std::string gen = back([](char c) { return std::isdigit(uint8_t(c)) != 0; });
        back(IsWhite);
        const std::string num = back([](char c) { return std::isdigit(uint8_t(c)) != 0; });
        if (IsNumber(num) && IsNumber(gen) && num.size() < 9) headers_[std::stoi(num)] = int32_t(p);
    }
    ReadTrailers();
}

std::string MiniPdf::NextToken(int32_t& pos) const {
    const int32_t size = int32_t(bytes_.size());
    for (;;) {
        while (pos < size && IsWhite(bytes_[pos])) ++pos;
        if (pos < size && bytes_[pos] == '%') {
            while (pos < size && bytes_[pos] != '\n' && bytes_[pos] != '\r') ++pos;
            continue;
        }
        break;
    }
    if (pos >= size) return {};
    const int32_t start = pos;
    const char c = bytes_[pos];
    if (c == '(') {
        int depth = 0;
        for (; pos < size; ++pos) {
            if (bytes_[pos] == '\\') {
                ++pos;
            } else if (bytes_[pos] == '(') {
                ++depth;
            } else if (bytes_[pos] == ')' && --depth == 0) {
                ++pos;
                break;
            }
        }
    } else if (c == '<' || c == '>') {
        if (pos + 1 < size && bytes_[pos + 1] == c) {
            pos += 2;
        } else if (c == '<') {
            while (pos < size && bytes_[pos] != '>') ++pos;
            ++pos;
        } else {
            ++pos;
        }
    } else if (c == '[' || c == ']' || c == '{' || c == '}') {
        ++pos;
    } else {
        ++pos;
        while (pos < size && !IsDelimiter(bytes_[pos])) ++pos;
    }
    pos = std::min(pos, size);
    return bytes_.substr(start, pos - start);
}

std::optional<int32_t> MiniPdf::GotoObject(int32_t objnum) {
    const auto it = headers_.find(objnum);
    if (it == headers_.end()) return std::nullopt;
    int32_t pos = it->second;
    for (int i = 0; i < 3; ++i) NextToken(pos);
    return pos;
}

std::vector<SecurityDictEntry> MiniPdf::ParseDictAt(int32_t pos) {
    std::string token = NextToken(pos);
    for (int skipped = 0; skipped < 2 && token != "<<" && token != "obj"; ++skipped) token = NextToken(pos);
    if (token == "obj") token = NextToken(pos);
    std::vector<SecurityDictEntry> entries;
    if (token != "<<") return entries;
    int depth = 0, brackets = 0;
    for (;;) {
        token = NextToken(pos);
        if (token.empty() || (token == ">>" && depth == 0)) break;
        if (depth == 0 && brackets < 1 && token[0] == '/' &&
            (entries.empty() || entries.back().tokens.size() >= 2)) {
            entries.push_back({{}, pos});
        }
        if (token == "<<") ++depth;
        if (token == ">>") --depth;
        if (token == "[") ++brackets;
        if (token == "]") --brackets;
        if (!entries.empty()) entries.back().tokens.push_back(token);
    }
    return entries;
}

void MiniPdf::ReadTrailers() {
    const size_t at = bytes_.rfind("startxref");
    if (at == std::string::npos) return;
    int32_t pos = int32_t(at + 9);
    std::string offset = NextToken(pos);
    std::set<int32_t> seen;
    while (IsNumber(offset) && offset.size() < 10 && seen.insert(std::stoi(offset)).second) {
        int32_t section = std::stoi(offset);
        int32_t probe = section;
        if (NextToken(probe) == "xref") {
            const size_t trailer = bytes_.find("trailer", size_t(section));
            if (trailer == std::string::npos) return;
            section = int32_t(trailer + 7);
        }
        offset.clear();
        for (const SecurityDictEntry& entry : ParseDictAt(section)) {
            if (entry.tokens[0] == "/Encrypt" && !encryptEntry) encryptEntry = entry;
            if (entry.tokens[0] == "/ID" && idToken.empty() && entry.tokens.size() > 2) idToken = entry.tokens[2];
            if (entry.tokens[0] == "/Prev" && entry.tokens.size() > 1) offset = entry.tokens[1];
        }
    }
}

std::string MiniPdf::ObjectEntry(int32_t objnum, std::string_view key) {
    const auto pos = GotoObject(objnum);
    if (!pos) return {};
    for (const SecurityDictEntry& entry : ParseDictAt(*pos)) {
        if (entry.tokens[0] != key) continue;
        std::string value;
        for (size_t i = 1; i < entry.tokens.size(); ++i) value += (i > 1 ? " " : "") + entry.tokens[i];
        return value;
    }
    return {};
}

std::vector<MiniStream> MiniPdf::Streams(bool flateOnly) {
    std::vector<MiniStream> streams;
    for (const auto& [number, start] : headers_) {
        int32_t pos = start;
        NextToken(pos);
        const std::string gen = NextToken(pos);
        MiniStream stream;
        stream.number = number;
        stream.generation = IsNumber(gen) ? std::stoi(gen) : 0;
        std::string length, filter;
        for (const SecurityDictEntry& entry : ParseDictAt(start)) {
            const std::string value = entry.tokens.size() > 1 ? entry.tokens[1] : "";
            if (entry.tokens[0] == "/Type") stream.type = value;
            if (entry.tokens[0] == "/Filter") filter = value;
            if (entry.tokens[0] == "/Length" && entry.tokens.size() == 2) length = value;
            if (entry.tokens[0] == "/Length" && entry.tokens.size() == 4 && IsNumber(value)) {
                const auto at = GotoObject(std::stoi(value));
                int32_t lengthPos = at.value_or(0);
                if (at) length = NextToken(lengthPos);
            }
        }
        if ((flateOnly && filter != "/FlateDecode") || !IsNumber(length) || stream.type == "/XRef") {
            continue;
        }
        const size_t keyword = bytes_.find("stream", size_t(start));
        if (keyword == std::string::npos) continue;
        size_t data = keyword + 6;
        if (data < bytes_.size() && bytes_[data] == '\r') ++data;
        if (data < bytes_.size() && bytes_[data] == '\n') ++data;
        const size_t size = size_t(std::stoll(length));
        if (data + size > bytes_.size()) continue;
        stream.data = bytes_.substr(data, size);
        streams.push_back(std::move(stream));
    }
    return streams;
}

std::optional<std::string> Inflate(std::string_view data) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    std::string out;
    char buffer[4096];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace halvora::test
