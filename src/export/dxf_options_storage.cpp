// Reading and writing the DXF options in the INI file of the windows' stored settings.
#include "export/dxf_options_storage.h"

#include "foundation/atomic_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

namespace halvora {

namespace {

// A stored file larger than this is not ours to read.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxFontNameBytes = 256;

struct BoolKey {
    const char* name;
    bool DxfExportOptions::*field;
};

constexpr BoolKey kBoolKeys[] = {
    {"CurrentPageCheck", &DxfExportOptions::CurrentPageCheck},
    {"AllPagesCheck", &DxfExportOptions::AllPagesCheck},
    {"ConvertTextCheck", &DxfExportOptions::ConvertTextCheck},
    {"TextasVectorCheck", &DxfExportOptions::TextasVectorCheck},
    {"UsemmCheck", &DxfExportOptions::UsemmCheck},
    {"createarcsCheck", &DxfExportOptions::createarcsCheck},
    {"DoNoExportFilledCheck", &DxfExportOptions::DoNoExportFilledCheck},
    {"DonotExportWhiteLinesCheck", &DxfExportOptions::DonotExportWhiteLinesCheck},
};

struct IntKey {
    const char* name;
    int DxfExportOptions::*field;
    int min, max;  // the spin edit's range
};

constexpr IntKey kIntKeys[] = {
    {"ScaleFontEd", &DxfExportOptions::ScaleFontEd, 1, 100},
    {"DivideEd", &DxfExportOptions::DivideEd, 1, 100},
};

constexpr char kFontKey[] = "FontBox";

std::string_view Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") + 1 - b);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// "[name]" gives name.
std::optional<std::string_view> GroupOf(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return Trim(line.substr(1, line.size() - 2));
}

// "key=value" gives key and value (a quoted value without its quotes and escapes).
bool KeyValue(std::string_view line, std::string_view& key, std::string& value) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') return false;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    const std::string_view raw = Trim(line.substr(eq + 1));
    value.clear();
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        for (size_t i = 1; i + 1 < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 2 < raw.size()) ++i;
            value += raw[i];
        }
    } else {
        value.assign(raw);
    }
    return !key.empty();
}

std::optional<bool> ReadBool(std::string_view v) {
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return std::nullopt;
}

std::optional<int> ReadInt(std::string_view v) {
    int n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return std::nullopt;
    return n;
}

bool UsableFontName(std::string_view name) {
    if (name.empty() || name.size() > kMaxFontNameBytes) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

std::string QuotedIfNeeded(std::string_view v) {
    const bool plain = !v.empty() && v.front() != ' ' && v.back() != ' ' &&
                       v.find_first_of(";,=\"\\#[]") == std::string_view::npos;
    if (plain) return std::string(v);
    std::string q = "\"";
    for (const char c : v) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

bool IsDxfKey(std::string_view key) {
    if (key == kFontKey) return true;
    for (const BoolKey& k : kBoolKeys) if (key == k.name) return true;
    for (const IntKey& k : kIntKeys) if (key == k.name) return true;
    return false;
}

std::string ValueText(std::string_view key, const DxfExportOptions& o) {
    for (const BoolKey& k : kBoolKeys) if (key == k.name) return o.*k.field ? "true" : "false";
    for (const IntKey& k : kIntKeys) if (key == k.name) return std::to_string(o.*k.field);
    return QuotedIfNeeded(o.FontBox);
}

void AppendKey(std::string& out, std::string_view key, const DxfExportOptions& o) {
    out += key;
    out += '=';
    out += ValueText(key, o);
    out += '\n';
}

std::vector<std::string_view> AllKeys() {
    std::vector<std::string_view> keys;
    for (const BoolKey& k : kBoolKeys) keys.emplace_back(k.name);
    for (const IntKey& k : kIntKeys) keys.emplace_back(k.name);
    keys.emplace_back(kFontKey);
    return keys;
}

}  // namespace

void ReadDxfOptions(std::string_view ini, std::string_view group, DxfExportOptions& options) {
    DxfExportOptions read = options;
    bool inGroup = false;
    std::string value;
    for (const std::string_view line : SplitLines(ini)) {
        if (const auto g = GroupOf(line)) {
            inGroup = *g == group;
            continue;
        }
        std::string_view key;
        if (!inGroup || !KeyValue(line, key, value)) continue;
        for (const BoolKey& k : kBoolKeys) {
            if (key == k.name) {
                if (const auto b = ReadBool(value)) read.*k.field = *b;
            }
        }
        for (const IntKey& k : kIntKeys) {
            if (key == k.name) {
                if (const auto n = ReadInt(value)) read.*k.field = std::clamp(*n, k.min, k.max);
            }
        }
        if (key == kFontKey && UsableFontName(value)) read.FontBox = value;
    }
    // The two page-range buttons are one radio group: exactly one of them is checked.
    if (read.CurrentPageCheck == read.AllPagesCheck) {
        read.CurrentPageCheck = options.CurrentPageCheck;
        read.AllPagesCheck = options.AllPagesCheck;
    }
    options = read;
}

std::string WithDxfOptions(std::string_view ini, std::string_view group, const DxfExportOptions& options) {
    std::string out;
    std::vector<std::string_view> pending = AllKeys();
    bool inGroup = false, seenGroup = false;
    auto writePending = [&] {
        for (const std::string_view key : pending) AppendKey(out, key, options);
        pending.clear();
    };
    std::string value;
    for (const std::string_view line : SplitLines(ini)) {
        if (const auto g = GroupOf(line)) {
            if (inGroup) writePending();
            inGroup = *g == group;
            seenGroup = seenGroup || inGroup;
        } else if (std::string_view key; inGroup && KeyValue(line, key, value) && IsDxfKey(key)) {
            const auto it = std::find(pending.begin(), pending.end(), key);
            if (it != pending.end()) {
                AppendKey(out, key, options);
                pending.erase(it);
            }
            continue;  // a repeated key is dropped
        }
        out += line;
        out += "\n";
    }
    if (inGroup) writePending();
    if (!seenGroup) {
        if (!out.empty() && out != "\n") out += "\n";
        out += '[';
        out += group;
        out += "]\n";
        writePending();
    }
    return out;
}

namespace {

std::string ReadSmallFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileBytes) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void LoadDxfOptions(const std::filesystem::path& folder, DxfExportOptions& options, std::string_view group) {
    ReadDxfOptions(ReadSmallFile(folder / kFormStorageFileName), group, options);
}

bool SaveDxfOptions(const std::filesystem::path& folder, const DxfExportOptions& options, std::string_view group) {
    const std::filesystem::path file = folder / kFormStorageFileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && std::filesystem::file_size(file, ec) > kMaxFileBytes) return false;
    return WriteFileAtomically(file, WithDxfOptions(ReadSmallFile(file), group, options));
}

}  // namespace halvora
