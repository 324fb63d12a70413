// Built-in kernels and the user filter file.
#include "imageeditor/filter_kernels.h"

#include "foundation/atomic_file.h"
#include "foundation/options_file.h"
#include "imageeditor/colour_filters.h"

#include <array>
#include <fstream>
#include <iterator>

namespace halvora {

namespace {

// One built-in kernel, filled by position in kBuiltIn, so the order of the fields matters. The
// weight for row r and column c is rows[r * 5 + c].
struct Stored {
    std::u16string_view caption;
    int32_t div, bias;
    std::array<int32_t, 25> rows;
};

// The weights add up to 0, as in the two kernels below, so an evenly coloured area sums to nothing
// and only differences between neighbours remain.
constexpr std::array<int32_t, 25> kFindAll = {0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 8, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0};
constexpr std::array<int32_t, 25> kFindHorizontal = {0, 0, 0, 0, 0, 0, -1, 0, 1, 0, 0, -1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0};
constexpr std::array<int32_t, 25> kFindVertical = {0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};

constexpr std::array<int32_t, 25> SharpenMore() {
    std::array<int32_t, 25> k{};
    for (auto& v : k) v = -1;
    // Index 12 is row 2, column 2, the centre. The 24 other weights of -1 and this 60 add up to
    // 36, the divisor given in kBuiltIn.
    k[12] = 60;
    return k;
}
constexpr std::array<int32_t, 25> AllOnes() {
    std::array<int32_t, 25> k{};
    for (auto& v : k) v = 1;
    return k;
}

// The order here is the order of the captions. Where the weights do not cancel out, the divisor
// equals their sum, which keeps even areas at their brightness: Sharpen has 20 - 8 = 12. "Trace
// contour" shares its weights with "Find all" and differs only by the inversion in
// ApplyBuiltInFilter.
const std::array<Stored, 12> kBuiltIn = {{
    {u"Enhance", 1, 0, {0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 9, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0}},
    {u"Find all", 1, 0, kFindAll},
    {u"Find horizontal", 1, 0, kFindHorizontal},
    {u"Find vertical", 1, 0, kFindVertical},
    {u"Trace contour", 1, 0, kFindAll},
    {u"Soften", 9, 0, {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
    {u"Soften more", 25, 0, AllOnes()},
    {u"Sharpen", 12, 0, {0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 20, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0}},
    {u"Sharpen more", 36, 0, SharpenMore()},
    {u"Soften less", 5, 0, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
    {u"Emboss horizontal", 1, 128, kFindHorizontal},
    {u"Emboss vertical", 1, 128, kFindVertical},
}};

constexpr int32_t kUserFilterMagic = 830911;

// Appends the lowest byte first whatever the machine's byte order: 300 becomes 2C 01 00 00. The
// unsigned copy lets negative weights be shifted as plain bit patterns.
void PutLe32(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int s = 0; s < 32; s += 8) out += static_cast<char>(u >> s & 0xFF);
}

// The top byte is made unsigned before its shift, because a value of 0x80 or more moved up by 24
// bits does not fit a signed int.
int32_t Le32(const uint8_t* p) { return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

// The full copy first brings over divisor, bias and texts. The two arguments must be different
// objects: in place, entries would be overwritten before they are read for their mirrored
// position.
void TransposeFilterMatrix(const filtertype& source, filtertype& destination) {
    destination = source;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) destination.fxmatrix[i][j] = source.fxmatrix[j][i];
}

std::span<const std::u16string_view> BuiltInFilterCaptions() {
    // Built once on the first call and kept for the whole run, so the returned span never dangles.
    // Its size has to match kBuiltIn.
    static const std::array<std::u16string_view, 12> captions = [] {
        std::array<std::u16string_view, 12> c{};
        for (size_t i = 0; i < kBuiltIn.size(); ++i) c[i] = kBuiltIn[i].caption;
        return c;
    }();
    return captions;
}

// The caption must match exactly, including case. Name and description are not filled in from the
// table.
std::optional<filtertype> StoredKernel(std::u16string_view caption) {
    for (const Stored& s : kBuiltIn) {
        if (s.caption != caption) continue;
        filtertype k;
        k.fxdiv = s.div;
        k.fxbias = s.bias;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) k.fxmatrix[r][c] = s.rows[static_cast<size_t>(r * 5 + c)];
        return k;
    }
    return std::nullopt;
}

bool ApplyBuiltInFilter(ImageFrame& f, std::u16string_view caption) {
    const std::optional<filtertype> stored = StoredKernel(caption);
    if (!stored) return false;
    filtertype used;
    TransposeFilterMatrix(*stored, used);
    DibFilter(f, used);
    if (caption == u"Trace contour") DibInvert(f);
    // Comes after the inversion, so that the repaint shows the finished result.
    f.Notify(f.hooks.repaint);
    return true;
}

std::filesystem::path UserFilterPath(const std::filesystem::path& progpath) {
    return GetProgramDir(true, progpath) / "UserFilt.dat";
}

// Appends 4 + 4 + 100 bytes of numbers and two texts of 514 bytes each, 1,136 in total.
// FilterFromBytes relies on exactly this order, so the two must be changed together.
void FilterToBytes(const filtertype& fil, std::string& out) {
    PutLe32(out, fil.fxdiv);
    PutLe32(out, fil.fxbias);
    for (const auto& column : fil.fxmatrix)
        for (int32_t v : column) PutLe32(out, v);
    for (const char16_t* text : {fil.name, fil.describtion}) {
        for (int i = 0; i < 257; ++i) {
            // The 257th unit is written as zero without reading the text, so each stored text is
            // terminated.
            const char16_t c = i < 256 ? text[i] : u'\0';
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
    }
}

// Does no length check: the caller must supply a whole record, as ReadUserFilters does by bounding
// its count.
filtertype FilterFromBytes(const uint8_t* p) {
    filtertype fil;
    fil.fxdiv = Le32(p);
    fil.fxbias = Le32(p + 4);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) fil.fxmatrix[i][j] = Le32(p + 8 + 4 * (i * 5 + j));
    char16_t* texts[2] = {fil.name, fil.describtion};
    for (int t = 0; t < 2; ++t) {
        // The texts start at 108, after the 27 numbers, and at 108 + 514 = 622.
        const uint8_t* q = p + 108 + 514 * t;
        for (int i = 0; i < 256; ++i) texts[t][i] = static_cast<char16_t>(q[2 * i] | q[2 * i + 1] << 8);
        texts[t][256] = u'\0';  // at most 256 units, always terminated
    }
    return fil;
}

std::vector<filtertype> ReadUserFilters(const std::filesystem::path& file) {
    // Reading a folder would raise a stream error: anything but a file is unreadable.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 8 || Le32(bytes.data()) != kUserFilterMagic) return {};
    const int64_t announced = Le32(bytes.data() + 4);
    const int64_t present = static_cast<int64_t>((bytes.size() - 8) / kFilterRecordSize);
    // Guards against a negative or too large count. If the file announces 10 kernels but has 2,300
    // bytes, (2300 - 8) / 1136 leaves 2.
    const int64_t n = std::clamp<int64_t>(announced, 0, present);
    std::vector<filtertype> out;
    for (int64_t i = 0; i < n; ++i) {
        filtertype fil = FilterFromBytes(bytes.data() + 8 + kFilterRecordSize * static_cast<size_t>(i));
        if (fil.fxdiv != 0) out.push_back(fil);
    }
    return out;
}

// Builds the whole file in memory before writing it once. Kernels with divisor 0 are written and
// counted too, but ReadUserFilters leaves them out again.
bool WriteUserFilters(const std::filesystem::path& file, std::span<const filtertype> filters) {
    std::string bytes;
    PutLe32(bytes, kUserFilterMagic);
    PutLe32(bytes, static_cast<int32_t>(filters.size()));
    for (const filtertype& fil : filters) FilterToBytes(fil, bytes);
    return WriteFileAtomically(file, bytes);
}

}  // namespace halvora
