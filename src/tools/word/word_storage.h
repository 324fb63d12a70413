// The streams of a compound file (structured storage), read whole into memory through libgsf.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace halvora::word {

using Bytes = std::vector<uint8_t>;

class CompoundFile {
public:
    // Opens the compound file held in `file`; false when it is not one.
    bool Open(std::span<const uint8_t> file);
    // The first stream that could not be read whole (a file cut short), or empty.
    const std::string& Damaged() const { return damaged_; }
    // The root stream of that name, or null when it is missing or could not be read whole.
    const Bytes* Stream(const std::string& name) const;

    // The title, subject, author, keywords and comments of the summary information stream
    // (UTF-8), empty where it holds none.
    std::array<std::string, 5> SummaryStrings() const;

private:
    std::vector<std::pair<std::string, Bytes>> streams_;
    std::string damaged_;
};

}  // namespace halvora::word
