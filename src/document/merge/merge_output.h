// The merged file as it is written: the bytes in sequence and one cross-reference entry per
// output object, each offset taken when its object is begun.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

struct MergeOutEntry {
    int64_t offset = 0;
    int32_t gen = 0;
};

class MergeOutput {
public:
    MergeOutput() { entries.push_back({}); }  // object 1, the new page-tree root, comes last

    void W(std::string_view text) { bytes.append(text); }
    void WCR(std::string_view text) {
        bytes.append(text);
        bytes += '\r';
    }
    void WCRLF(std::string_view text) {
        bytes.append(text);
        bytes += "\r\n";
    }
    int64_t Position() const { return static_cast<int64_t>(bytes.size()); }

    // The next object number; the objects 2, 3, ... are handed out in order.
    int32_t NextNumber() const { return static_cast<int32_t>(entries.size()) + 1; }
    int32_t Reserve(int32_t gen) {
        entries.push_back({0, gen});
        return static_cast<int32_t>(entries.size());
    }
    // Begins object n here.
    void Begin(int32_t n) { entries[static_cast<size_t>(n - 1)].offset = Position(); }
    // Gives back the numbers from n on (an input that failed after it was numbered).
    void Release(int32_t n) { entries.resize(static_cast<size_t>(n - 1)); }

    std::string bytes;
    std::vector<MergeOutEntry> entries;  // entry k describes object k + 1
};

// Number text: "12", "-3.5", a whole float without decimals.
std::string MergeNumber(int64_t n);

}  // namespace halvora
