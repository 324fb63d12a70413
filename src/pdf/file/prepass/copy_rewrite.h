// Rebuilding an object copy while it is lexed: replaced token spans take their new text, the
// bytes between them are kept. Both object passes re-encode strings this way, and a stream's
// /Length may be replaced once its data has been seen, after later tokens were replaced.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class CopyRewrite {
public:
    explicit CopyRewrite(const std::vector<uint8_t>& source) : source_(source) {}

    // Replaces source bytes [start, end), in any order; a span that overlaps an earlier one is
    // ignored when the copy is rebuilt.
    void Replace(int32_t start, int32_t end, const std::string& text) { edits_.push_back({start, end, text}); }

    // Puts the rebuilt copy into target (which may be the source itself); nothing changes when
    // no token was replaced. The source may change in place until then (stream data decrypted
    // or encrypted where it stands).
    void Finish(std::vector<uint8_t>& target) {
        if (edits_.empty()) return;
        std::stable_sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
        std::vector<uint8_t> out;
        out.reserve(source_.size());
        int32_t copied = 0;
        const auto size = static_cast<int32_t>(source_.size());
        for (const Edit& e : edits_) {
            if (e.start < copied || e.end < e.start || e.end > size) continue;
            out.insert(out.end(), source_.begin() + copied, source_.begin() + e.start);
            out.insert(out.end(), e.text.begin(), e.text.end());
            copied = e.end;
        }
        out.insert(out.end(), source_.begin() + copied, source_.end());
        target.swap(out);
    }

private:
    struct Edit {
        int32_t start;
        int32_t end;
        std::string text;
    };
    const std::vector<uint8_t>& source_;
    std::vector<Edit> edits_;
};

}  // namespace halvora
