// Helpers of the program tests: environment variables set for one test, a per-user folder set
// up in a scratch folder, and raw options-file fields built independently of the code under test.
#pragma once

#include "foundation/scratch_folder.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace halvora::testing {

// Sets (or with nullopt removes) an environment variable and restores it afterwards.
class EnvOverride {
public:
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvOverride() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A scratch home with its own data folder, for tests that read and write the per-user files.
struct UserHome {
    ScratchFolder scratch;
    EnvOverride home{"HOME", scratch.path().string()};
    EnvOverride data{"XDG_DATA_HOME", (scratch.path() / "data").string()};

    std::filesystem::path userFolder() const { return scratch.path() / "data" / "Vorlund" / "Halvora 3"; }
    std::filesystem::path progpath() const { return scratch.path() / "prog"; }
};

inline std::string Int32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
}

inline std::string Double(double value) {
    const auto u = std::bit_cast<uint64_t>(value);
    std::string out;
    for (int i = 0; i < 8; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
    return out;
}

inline std::string Byte(uint8_t value) { return std::string(1, static_cast<char>(value)); }

inline std::string Wide(std::u16string_view text) {
    std::string out = Int32(static_cast<int32_t>(text.size()));
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

inline int32_t Int32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
    return static_cast<int32_t>(v);
}

inline double DoubleAt(const std::string& bytes, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
    return std::bit_cast<double>(v);
}

}  // namespace halvora::testing
