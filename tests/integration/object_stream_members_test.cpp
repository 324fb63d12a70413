// Objects that real files keep inside object streams, as the opening reads them: each sampled
// member, reached the way every reader reaches an object, has the value `qpdf --show-object`
// prints for it. Values are compared as values: dictionary keys in any order, strings and names
// by their bytes, numbers by their value.
#include "subprocess.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {
namespace object_stream_members_test {
namespace {
// Named, so that the helpers cannot meet another file's in a unity batch.
namespace member_values {

namespace fs = std::filesystem;

bool IsPdfSpace(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsPdfDelimiter(unsigned char c) { return std::string_view("()<>[]{}/%").find(static_cast<char>(c)) != std::string_view::npos; }

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<unsigned char>(std::tolower(c));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads PDF object syntax from text and writes each value in one canonical form.
class CanonicalValues {
public:
    explicit CanonicalValues(std::string_view text) : s_(text) {}

    // The next value, or nothing at "endobj", at the end or at a token that starts no value.
    std::optional<std::string> Value() {
        SkipSpace();
        if (p_ >= s_.size()) return std::nullopt;
        const unsigned char c = static_cast<unsigned char>(s_[p_]);
        if (c == '/') return "/" + Hex(Name());
        if (c == '(') return "(" + Hex(Literal()) + ")";
        if (c == '<' && At("<<")) return Dictionary();
        if (c == '<') return "(" + Hex(HexString()) + ")";
        if (c == '[') {
            ++p_;
            std::string out = "[";
            while (true) {
                SkipSpace();
                if (At("]")) break;
                const auto v = Value();
                if (!v) return std::nullopt;
                out += *v + " ";
            }
            ++p_;
            return out + "]";
        }
        const std::string word = Word();
        if (word.empty() || word == "endobj" || word == "stream") return std::nullopt;
        if (word == "true" || word == "false" || word == "null") return word;
        if (IsNumber(word)) {
            // "n g R" is a reference.
            const size_t back = p_;
            const std::string gen = (SkipSpace(), Word());
            if (IsInteger(word) && IsInteger(gen) && (SkipSpace(), Word()) == "R") {
                return std::to_string(std::atoll(word.c_str())) + " " + std::to_string(std::atoll(gen.c_str())) + " R";
            }
            p_ = back;
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.6g", std::strtod(word.c_str(), nullptr));
            return std::string(buffer);
        }
        return "?" + word;
    }

private:
    static bool IsInteger(const std::string& w) {
        size_t i = w[0] == '+' || w[0] == '-' ? 1 : 0;
        return i < w.size() && std::all_of(w.begin() + static_cast<std::ptrdiff_t>(i), w.end(), ::isdigit);
    }
    static bool IsNumber(const std::string& w) {
        return !w.empty() && w.find_first_not_of("+-.0123456789") == std::string::npos &&
               w.find_first_of("0123456789") != std::string::npos;
    }
    bool At(std::string_view t) const { return s_.substr(p_, t.size()) == t; }

    void SkipSpace() {
        while (p_ < s_.size()) {
            const unsigned char c = static_cast<unsigned char>(s_[p_]);
            if (c == '%') {
                while (p_ < s_.size() && s_[p_] != '\n' && s_[p_] != '\r') ++p_;
            } else if (IsPdfSpace(c)) {
                ++p_;
            } else {
                return;
            }
        }
    }

    std::string Word() {
        const size_t start = p_;
        while (p_ < s_.size() && !IsPdfSpace(static_cast<unsigned char>(s_[p_])) &&
               !IsPdfDelimiter(static_cast<unsigned char>(s_[p_]))) {
            ++p_;
        }
        return std::string(s_.substr(start, p_ - start));
    }

    std::string Name() {
        ++p_;
        const std::string raw = Word();
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '#' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 && HexValue(raw[i + 2]) >= 0) {
                out += static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
                i += 2;
            } else {
                out += raw[i];
            }
        }
        return out;
    }

    std::string Literal() {
        ++p_;
        std::string out;
        int depth = 1;
        while (p_ < s_.size()) {
            const char c = s_[p_++];
            if (c == '\\' && p_ < s_.size()) {
                const char e = s_[p_++];
                static constexpr std::string_view kFrom = "nrtbf", kTo = "\n\r\t\b\f";
                if (kFrom.find(e) != std::string_view::npos) {
                    out += kTo[kFrom.find(e)];
                } else if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    for (int k = 0; k < 2 && p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '7'; ++k) v = v * 8 + (s_[p_++] - '0');
                    out += static_cast<char>(v & 0xFF);
                } else if (e == '\r') {
                    if (p_ < s_.size() && s_[p_] == '\n') ++p_;
                } else if (e != '\n') {
                    out += e;
                }
            } else if (c == '\r') {
                // An end of line in a string is one line feed, whatever its bytes.
                if (p_ < s_.size() && s_[p_] == '\n') ++p_;
                out += '\n';
            } else if (c == '(') {
                ++depth;
                out += c;
            } else if (c == ')') {
                if (--depth == 0) break;
                out += c;
            } else {
                out += c;
            }
        }
        return out;
    }

    std::string HexString() {
        ++p_;
        std::string digits;
        while (p_ < s_.size() && s_[p_] != '>') {
            if (HexValue(static_cast<unsigned char>(s_[p_])) >= 0) digits += s_[p_];
            ++p_;
        }
        ++p_;
        if (digits.size() % 2) digits += '0';
        std::string out;
        for (size_t i = 0; i < digits.size(); i += 2) {
            out += static_cast<char>(HexValue(static_cast<unsigned char>(digits[i])) * 16 +
                                     HexValue(static_cast<unsigned char>(digits[i + 1])));
        }
        return out;
    }

    std::optional<std::string> Dictionary() {
        p_ += 2;
        std::map<std::string, std::string> entries;
        while (true) {
            SkipSpace();
            if (At(">>")) break;
            if (p_ >= s_.size() || s_[p_] != '/') return std::nullopt;
            const std::string key = Hex(Name());
            const auto value = Value();
            if (!value) return std::nullopt;
            // A key whose value is null is no entry.
            if (*value == "null") {
                entries.erase(key);
            } else {
                entries[key] = *value;
            }
        }
        p_ += 2;
        std::string out = "<<";
        for (const auto& [key, value] : entries) out += "/" + key + " " + value + " ";
        return out + ">>";
    }

    std::string_view s_;
    size_t p_ = 0;
};

std::optional<std::string> Canonical(std::string_view text) { return CanonicalValues(text).Value(); }

// The objects qpdf finds inside object streams, by number.
std::vector<int> CompressedObjects(const fs::path& file) {
    const auto run = integration::RunProcess({"qpdf", "--show-xref", file.string()}, std::chrono::seconds(60));
    std::vector<int> numbers;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(": compressed;") != std::string::npos) numbers.push_back(std::atoi(line.c_str()));
    }
    return numbers;
}

// Up to count numbers spread evenly over all, the first and the last among them.
std::vector<int> Spread(const std::vector<int>& all, size_t count) {
    if (all.size() <= count) return all;
    std::vector<int> picked;
    for (size_t i = 0; i < count; ++i) picked.push_back(all[i * (all.size() - 1) / (count - 1)]);
    return picked;
}

TEST(ObjectStreamMembers, EachSampledMemberHasTheValueQpdfShows) {
    if (!integration::RunProcess({"qpdf", "--version"}, std::chrono::seconds(20)).Exited(0)) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    struct Case {
        const char* file;
        size_t sample;
        bool inPlace;  // read where it stands, not through a rewritten copy
    };
    // Fonts and form fields of 14 pages; a form in 310 members; one stream of 528 members; a file
    // whose classic table and stream table both list objects; an encrypted file.
    const Case kCases[] = {
        {"pdfjs/tracemonkey_with_editable_annotations.pdf", 60, true},
        {"pdfjs/issue6127.pdf", 60, true},
        {"qpdf/qpdf_qtest_qpdf_big-ostream.pdf", 40, true},
        {"qpdf/qpdf_qtest_qpdf_hybrid-xref.pdf", 40, true},
        {"qpdf/qpdf_qtest_qpdf_enc-XI-base.pdf", 40, false},
    };
    size_t compared = 0;
    size_t sampled = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const fs::path file = corpus / c.file;
        ASSERT_TRUE(fs::exists(file));
        const std::vector<int> members = Spread(CompressedObjects(file), c.sample);
        ASSERT_GE(members.size(), std::min<size_t>(c.sample, 13)) << "qpdf lists too few objects in object streams";
        sampled += members.size();
        HeadlessServices hs;
        auto doc = std::make_unique<DocumentState>(hs.services());
        ASSERT_TRUE(openthePDFnow(*doc, file.string()));
        if (c.inPlace) {
            // The buffer begins with the file's own bytes: the members were decoded from the
            // object streams where they stand, and their objects follow the file.
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::span<const uint8_t> held = doc->fb.FileBytes();
            ASSERT_GT(held.size(), original.size());
            EXPECT_TRUE(std::equal(original.begin(), original.end(), held.begin())) << "the file was rewritten";
        }
        for (const int n : members) {
            SCOPED_TRACE("object " + std::to_string(n));
            const auto shown = integration::RunProcess({"qpdf", "--show-object=" + std::to_string(n), file.string()},
                                                       std::chrono::seconds(60));
            ASSERT_TRUE(shown.Exited(0) || shown.Exited(3)) << shown.err;
            const auto theirs = Canonical(shown.out);
            ASSERT_TRUE(theirs) << shown.out.substr(0, 200);
            const std::optional<int32_t> at = ObjectPosition(*doc, n, 0);
            ASSERT_TRUE(at) << "the opening does not find the object";
            const std::span<const uint8_t> bytes = doc->fb.FileBytes();
            ASSERT_LT(static_cast<size_t>(*at), bytes.size());
            const std::string_view rest(reinterpret_cast<const char*>(bytes.data()) + *at, bytes.size() - static_cast<size_t>(*at));
            EXPECT_EQ(Canonical(rest).value_or("(unreadable)"), *theirs);
            ++compared;
        }
    }
    // Every sampled member was compared.
    EXPECT_EQ(compared, sampled);
    EXPECT_GE(compared, 180u);
}

TEST(ObjectStreamMembers, CanonicalFormsIgnoreSpellingOnly) {
    // The comparison's own reading: the same value spelt differently is equal, a different value
    // is not.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } kCases[] = {
        {"<< /B 1 /A (x) >>", "<</A<78>/B 1.0>>", true},
        {"/A#42", "/AB", true},
        {"<< /A#20B 2 0 R /N null >>", "<< /A#20B 2 0 R >>", true},
        {"(a\\\r\nb\\101\\)) endobj", "<61624129>", true},
        {"[ 1 2 R 3 ]", "[1 2 R 3]", true},
        {"[ 1 2 3 ]", "[1 2 R 3]", false},
        {"(a)", "(b)", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        const auto a = Canonical(c.a);
        const auto b = Canonical(c.b);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a == *b, c.same);
    }
}

}  // namespace member_values
}  // namespace
}  // namespace object_stream_members_test
}  // namespace halvora
