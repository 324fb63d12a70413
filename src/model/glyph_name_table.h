// The glyph names a font's encoding gives its 256 codes. Most fonts name none (their encoding is
// a standard one, whose names come from the tables): those hold no block, and each code reads as
// unnamed.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace halvora {

class GlyphNameTable {
public:
    static constexpr size_t kCodes = 256;

    const std::string& operator[](size_t code) const { return names_ ? (*names_)[code] : Unnamed(); }
    void Set(size_t code, std::string name) {
        if (!names_) {
            if (name.empty()) return;
            names_ = std::make_unique<std::array<std::string, kCodes>>();
        }
        (*names_)[code] = std::move(name);
    }
    static constexpr size_t size() { return kCodes; }

private:
    static const std::string& Unnamed() {
        static const std::string none;
        return none;
    }

    std::unique_ptr<std::array<std::string, kCodes>> names_;
};

}  // namespace halvora
