// /Widths of simple fonts and /W of descendant CIDFonts, in their direct and referenced forms.
#include "model/document_state.h"
#include "pdf/content/font_detail_readers.h"
#include "pdf/content/font_record.h"
#include "pdf/content/glyph_widths.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/page_tree.h"
#include "pdf/file/xref_table.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Numbers far outside the CID and width ranges all act alike; clamping keeps the integer
// conversions defined.
constexpr double kNumberLimit = 1e15;

bool ToNumber(const std::string& token, double& v) {
    float f = 0;
    if (!TokenToFloat(token, f) || !std::isfinite(f)) return false;
    v = std::clamp(static_cast<double>(f), -kNumberLimit, kNumberLimit);
    return true;
}

int16_t Low16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFF)); }

// The tokens of the object at pos from its first token up to (without) "endobj", or to the end of
// the buffer. The lexer position is kept.
std::vector<std::string> ObjectTokens(FileBuffer& fb, int32_t pos) {
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(pos);
    std::vector<std::string> tokens;
    while (fb.GetLexPos() < fb.flen) {
        std::string t = fb.ReadToken();
        if (t == "endobj") break;
        tokens.push_back(std::move(t));
    }
    fb.SetLexPos(saved);
    return tokens;
}

std::vector<std::string> ReferencedObjectTokens(DocumentState& doc, int32_t obj, int32_t gen) {
    const auto pos = ObjectPosition(doc, obj, gen);
    if (!pos) return {};
    return ObjectTokens(doc.fb, *pos);
}

void EnsureCIDWidths(TPDFFont& f) {
    if (f.hascidwidths && f.cidwidths) return;
    f.cidwidths = std::make_unique<TCIDWidths>();
    f.hascidwidths = true;
}

}  // namespace

void CIDWidthArrayReader::Store(int64_t first, int64_t last, int64_t width) {
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, 65535);
    if (first > last) return;
    ranges_.push_back({first, last, Low16(width)});
}

void CIDWidthArrayReader::Finish() {
    std::stable_sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    for (size_t i = 0; i < ranges_.size(); ++i) {
        const Range& r = ranges_[i];
        if (i + 1 < ranges_.size() && ranges_[i + 1].first == r.first) continue;  // a later one starts alike
        const int64_t end = i + 1 < ranges_.size() ? std::min(r.last, ranges_[i + 1].first - 1) : r.last;
        for (int64_t c = r.first; c <= end; ++c) {
            table_.widths[static_cast<size_t>(c)] = r.width;
            table_.present[static_cast<size_t>(c)] = true;
        }
    }
    ranges_.clear();
}

void CIDWidthArrayReader::ReadReferencedWidths(int64_t obj, int64_t gen) {
    if (obj < INT32_MIN || obj > INT32_MAX || gen < INT32_MIN || gen > INT32_MAX) return;
    int64_t cid = first_;
    for (const std::string& t : follow_(static_cast<int32_t>(obj), static_cast<int32_t>(gen))) {
        double v = 0;
        if (!ToNumber(t, v)) continue;
        Store(cid, cid, static_cast<int64_t>(std::trunc(v)));
        ++cid;
    }
}

void CIDWidthArrayReader::Token(const std::string& token, const std::string& next) {
    if (token == "[") {
        ++depth_;
        state_ = 0;
        return;
    }
    if (token == "]") {
        --depth_;
        state_ = 0;
        return;
    }
    double v = 0;
    if (!ToNumber(token, v)) return;
    const auto t = static_cast<int64_t>(std::trunc(v));
    if (depth_ == 1) {
        cid_ = t;
        ++state_;
        if (state_ == 1) {
            first_ = t;
        } else if (state_ == 2) {
            last_ = t;
        } else if (state_ == 3) {
            if (follow_ && next == "R") {
                ReadReferencedWidths(last_, t);  // c N G R: the widths of c, c+1, ... in object N G
            } else {
                Store(first_, last_, t);
            }
            state_ = 0;
        }
    } else if (depth_ == 2) {
        state_ = 0;
        Store(cid_, cid_, static_cast<int64_t>(std::nearbyint(v)));
        ++cid_;
    }
}

void StoreWidthElements(std::array<float, 256>& widths, std::array<bool, 256>& defined,
                        const std::vector<std::string>& elements) {
    const size_t n = std::min<size_t>(elements.size(), 256);
    for (size_t k = 0; k < n; ++k) {
        float v = 0;
        if (!TokenToFloat(elements[k], v)) continue;
        widths[k] = v;
        defined[k] = true;
    }
}

void ReadFontWidthsEntry(DocumentState& doc, TPDFFont& f, const TDirEntry& e) {
    std::vector<std::string> elements;
    if (IsReferenceEntry(e)) {
        const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
        if (!pos) return;
        std::vector<std::string> tokens = ObjectTokens(doc.fb, *pos);
        if (tokens.empty() || tokens[0] != "[") return;
        for (size_t i = 1; i < tokens.size() && tokens[i] != "]"; ++i) elements.push_back(std::move(tokens[i]));
    } else if (e.tokens.size() >= 4 && e.tokens[1] == "[") {
        elements.assign(e.tokens.begin() + 2, e.tokens.end() - 1);
    }
    StoreWidthElements(f.widths, f.widthdefined, elements);
}

void ReadCIDWidthArray(DocumentState& doc, TPDFFont& f, const TDirEntry& e) {
    EnsureCIDWidths(f);
    if (IsReferenceEntry(e)) {
        const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
        if (!pos) return;
        const std::vector<std::string> tokens = ObjectTokens(doc.fb, *pos);
        CIDWidthArrayReader reader(*f.cidwidths);  // nested references are not followed here
        for (size_t i = 0; i < tokens.size(); ++i) reader.Token(tokens[i], i + 1 < tokens.size() ? tokens[i + 1] : "");
        reader.Finish();
    } else if (EntryToken(e, 1) == "[") {
        CIDWidthArrayReader reader(*f.cidwidths, [&doc](int32_t obj, int32_t gen) {
            return ReferencedObjectTokens(doc, obj, gen);
        });
        for (size_t i = 1; i < e.tokens.size(); ++i) {
            reader.Token(e.tokens[i], i + 1 < e.tokens.size() ? e.tokens[i + 1] : std::string());
        }
        reader.Finish();
    }
}

}  // namespace halvora
