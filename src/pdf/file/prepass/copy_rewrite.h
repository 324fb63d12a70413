// Rebuilding an object copy while it is lexed: the bytes up to a replaced token are kept and
// the token's place takes the new text. Both object passes re-encode strings this way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class CopyRewrite {
public:
    explicit CopyRewrite(const std::vector<uint8_t>& source) : source_(source) {}

    // Replaces source bytes [start, end) (positions only ever move forward).
    void Replace(int32_t start, int32_t end, const std::string& text) {
        out_.insert(out_.end(), source_.begin() + copied_, source_.begin() + start);
        out_.insert(out_.end(), text.begin(), text.end());
        copied_ = end;
        replaced_ = true;
    }

    // Puts the rebuilt copy into target (which may be the source itself); nothing changes when
    // no token was replaced.
    void Finish(std::vector<uint8_t>& target) {
        if (!replaced_) return;
        out_.insert(out_.end(), source_.begin() + copied_, source_.end());
        target.swap(out_);
    }

private:
    const std::vector<uint8_t>& source_;
    std::vector<uint8_t> out_;
    int32_t copied_ = 0;
    bool replaced_ = false;
};

}  // namespace halvora
