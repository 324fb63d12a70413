// Renaming the resource names of a form's or pattern's content. The content is read token by
// token, so that only name tokens change: strings, comments and inline-image data keep their
// bytes even when they happen to contain a name, and a name is found whatever delimiter follows.
#include "model/document_state.h"
#include "pdf/resources/content_renaming.h"
#include "pdf/resources/resource_merging.h"
#include "foundation/utf.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halvora {

namespace {

constexpr bool IsWhite(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == ' '; }

constexpr bool IsDelimiter(uint8_t c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

class ContentRenamer {
public:
    ContentRenamer(const uint8_t* data, size_t size, const std::unordered_map<std::string, std::string>& names)
        : d_(data), n_(size), names_(names) {}

    // The renamed content; false when no name changed.
    bool Run(std::vector<uint8_t>& out) {
        size_t i = 0;
        while (i < n_) i = Step(i);
        if (!changed_) return false;
        out_.insert(out_.end(), d_ + copied_, d_ + n_);
        out.swap(out_);
        return true;
    }

private:
    // Reads the token at i and returns where the next one may begin.
    size_t Step(size_t i) {
        const uint8_t c = d_[i];
        if (IsWhite(c)) return i + 1;
        if (c == '%') return SkipLine(i);
        if (c == '(') return SkipLiteral(i);
        if (c == '<') return i + 1 < n_ && d_[i + 1] == '<' ? i + 2 : SkipHex(i);
        if (c == '/') return Name(i);
        if (IsDelimiter(c)) return i + 1;
        const size_t end = WordEnd(i);
        if (end - i == 2 && d_[i] == 'I' && d_[i + 1] == 'D') return SkipInlineData(end);
        return end;
    }

    size_t WordEnd(size_t i) const {
        while (i < n_ && !IsWhite(d_[i]) && !IsDelimiter(d_[i])) ++i;
        return i;
    }

    size_t SkipLine(size_t i) const {
        while (i < n_ && d_[i] != 10 && d_[i] != 13) ++i;
        return i;
    }

    size_t SkipLiteral(size_t i) const {
        int64_t depth = 0;
        for (; i < n_; ++i) {
            if (d_[i] == '\\') {
                ++i;
            } else if (d_[i] == '(') {
                ++depth;
            } else if (d_[i] == ')' && --depth == 0) {
                return i + 1;
            }
        }
        return n_;
    }

    size_t SkipHex(size_t i) const {
        while (i < n_ && d_[i] != '>') ++i;
        return i < n_ ? i + 1 : n_;
    }

    // After "ID": the data runs to an "EI" that stands between white space (or the end).
    size_t SkipInlineData(size_t i) const {
        for (size_t j = i + 1; j + 1 < n_; ++j) {
            if (d_[j] != 'E' || d_[j + 1] != 'I' || !IsWhite(d_[j - 1])) continue;
            if (j + 2 == n_ || IsWhite(d_[j + 2]) || IsDelimiter(d_[j + 2])) return j + 2;
        }
        return n_;
    }

    size_t Name(size_t i) {
        const size_t end = WordEnd(i + 1);
        const auto it = names_.find(std::string(reinterpret_cast<const char*>(d_ + i), end - i));
        if (it == names_.end()) return end;
        if (!changed_) out_.reserve(n_ + 10000);
        out_.insert(out_.end(), d_ + copied_, d_ + i);
        out_.insert(out_.end(), it->second.begin(), it->second.end());
        copied_ = end;
        changed_ = true;
        return end;
    }

    const uint8_t* d_;
    size_t n_;
    const std::unordered_map<std::string, std::string>& names_;
    std::vector<uint8_t> out_;
    size_t copied_ = 0;
    bool changed_ = false;
};

}  // namespace

bool RenameContentNames(std::vector<uint8_t>& content, size_t length,
                        const std::unordered_map<std::string, std::string>& names) {
    if (names.empty()) return false;
    length = std::min(length, content.size());
    std::vector<uint8_t> out;
    if (!ContentRenamer(content.data(), length, names).Run(out)) return false;
    if (out.size() > static_cast<size_t>(INT32_MAX)) return false;
    content.swap(out);
    return true;
}

void ReplaceNames(const TDynaArray<TRessEntry>& entries, std::vector<uint8_t>& dbuf, int32_t& slen,
                  int32_t thepage, bool queryispattern) {
    // The first entry of an old name wins.
    std::unordered_map<std::string, std::string> names;
    for (const TRessEntry& r : entries) {
        if (r.nrtoset != thepage || r.setispattern != queryispattern || r.oldname.size() < 2) continue;
        names.emplace(Utf16ToLatin1(r.oldname), Utf16ToLatin1(r.newname));
    }
    if (names.empty()) return;
    const size_t length = std::min(dbuf.size(), static_cast<size_t>(std::max(slen, 0)));
    if (RenameContentNames(dbuf, length, names)) slen = static_cast<int32_t>(dbuf.size());
}

void ReplaceNames(DocumentState& doc, std::vector<uint8_t>& dbuf, int32_t& slen, int32_t thepage,
                  bool queryispattern) {
    ReplaceNames(doc.merging.ress, dbuf, slen, thepage, queryispattern);
}

}  // namespace halvora
