// Reading poppler-data's CMap files and CID-to-Unicode tables.
#include "pdf/content/predefined_cmaps.h"

#include "pdf/content/glyph_name_text.h"
#include "foundation/utf.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace halvora {

namespace {

namespace fs = std::filesystem;

// Looks up CMap files by name and CID-to-Unicode tables by collection in one data folder. A CMap
// name is checked first, then tried in the cMap folder and its direct subfolders, with the disk
// read on each call. A collection's table is parsed from its file once and kept in a map that a
// mutex guards, so later callers share it.
const fs::path kDataFolder = "/usr/share/poppler";
// The largest file of the package is well below this; anything larger is not one of its files.
constexpr std::uintmax_t kMaxFileSize = 8u << 20;

// No slash passes and the first character cannot be a period, so a joined name, ".." included,
// cannot lead out of its folder.
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (const char c : name) {
        const bool fits = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '+' || c == '.';
        if (!fits) return false;
    }
    return true;
}

std::vector<uint8_t> FileBytes(const fs::path& file) {
    std::error_code ec;
    // On failure file_size returns the largest uintmax_t, which already exceeds the limit.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxFileSize || ec) return {};
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::shared_ptr<const IndexedText> ReadCollection(const fs::path& file) {
    // One read of the whole table (about 100 KB), not a line at a time through the stream.
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::string bytes;
    std::array<char, 1 << 16> block;
    while (in.read(block.data(), block.size()) || in.gcount() > 0) bytes.append(block.data(), static_cast<size_t>(in.gcount()));
    return ParseCollectionCidTexts(bytes);
}

}  // namespace

std::shared_ptr<const IndexedText> ParseCollectionCidTexts(std::string_view bytes) {
    auto table = std::make_shared<IndexedText>();
    uint32_t cid = 0;
    // The header advances cid even when a line is rejected, keeping line and CID in step: "0", an
    // empty line, then "41" gives only CID 2 a text, "A".
    for (size_t at = 0; at < bytes.size() && cid <= 0xFFFF; ++cid) {
        const size_t end = std::min(bytes.find('\n', at), bytes.size());
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        char32_t c = 0;
        bool valid = !line.empty();
        for (const char ch : line) {
            int d = -1;
            if (ch >= '0' && ch <= '9') d = ch - '0';
            if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
            if (ch == '\r') continue;
            // Checked before multiplying, so c grows to at most 0x10FFFFF and cannot overflow; the
            // last digit's result is checked after the loop.
            if (d < 0 || c > 0x10FFFF) {
                valid = false;
                break;
            }
            c = c * 16 + static_cast<char32_t>(d);
        }
        if (!valid || c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
        std::u16string text;
        AppendCodePoint(text, c);
        table->Set(cid, text);
    }
    return table;
}

std::vector<uint8_t> PredefinedCMapBytes(std::string_view name) {
    if (!PlainName(name)) return {};
    const fs::path folder = kDataFolder / "cMap";
    std::error_code ec;
    // An empty file counts as not found, so the search goes on to the subfolders.
    if (std::vector<uint8_t> top = FileBytes(folder / std::string(name)); !top.empty()) return top;
    // If the folder cannot be opened, ec makes this an end iterator and the loop is skipped.
    for (const fs::directory_entry& d : fs::directory_iterator(folder, ec)) {
        if (!d.is_directory(ec)) continue;
        if (std::vector<uint8_t> bytes = FileBytes(d.path() / std::string(name)); !bytes.empty()) return bytes;
    }
    return {};
}

std::shared_ptr<const IndexedText> CollectionCidTexts(std::string_view ordering) {
    if (ordering != "Japan1" && ordering != "GB1" && ordering != "CNS1" && ordering != "Korea1") return nullptr;
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const IndexedText>, std::less<>> loaded;
    // Held during the file read too, so simultaneous first calls read a table once.
    const std::lock_guard lock(mutex);
    if (const auto it = loaded.find(ordering); it != loaded.end()) return it->second;
    auto table = ReadCollection(kDataFolder / "cidToUnicode" / ("Adobe-" + std::string(ordering)));
    // A null table is stored as well, so a file that failed to open is not tried again.
    loaded.emplace(std::string(ordering), table);
    return table;
}

}  // namespace halvora
