// The stream decoding of the pre-pass: the four filters it knows, the predictors of
// cross-reference streams and the search for the end of stream data.
#include "pdf/file/prepass/prepass_steps.h"

#include "pdf/file/filters/ascii85_decode.h"
#include "pdf/file/filters/ascii_hex_decode.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/filters/flate_decode.h"
#include "pdf/file/filters/lzw_decode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace halvora {

// Turns the stored bytes of a stream into plain data and finds where such data ends in the file.
// The filters run one after another over the same vector, each on the output of the one before,
// and any failure ends the chain. Predictors are a separate step for bytes already decoded. The
// extent and integer searches work on raw file bytes instead and share one bounded pattern search.
// No state is kept between calls.
bool DecodePrepassStream(PrepassRun& run, std::vector<uint8_t>& data, const std::vector<std::string>& filters) {
    return DecodeStreamFilters(run.services.progress, [&run] { return run.st.Text(10); }, data, filters);
}

// On false, data may already hold the output of the filters before the failing one, so the caller
// has to discard it. An empty filter list returns true and leaves data as it was.
bool DecodeStreamFilters(Progress& progress, const std::function<std::u16string()>& unsupportedText,
                         std::vector<uint8_t>& data, const std::vector<std::string>& filters) {
    for (const std::string& name : filters) {
        // The hexadecimal branch leaves this value alone, so only the other three decoders can end
        // the chain through the check below.
        FilterResult result = FilterResult::Decoded;
        if (name == "/ASCII85Decode" || name == "/A85") {
            result = Ascii85decode(data);
        } else if (name == "/ASCIIHexDecode" || name == "/AHx") {
            AsciiHEXdecode(data);
        } else if (name == "/FlateDecode" || name == "/Fl") {
            result = FlateDecode(data);
        } else if (name == "/LZWDecode" || name == "/LZW") {
            result = LzwDecodeBuffer(data, 1);
        } else {
            progress.status(UnsupportedFilterLine(unsupportedText(), name, u"The stream is not read."));
            return false;
        }
        // Data that did not inflate would be taken for rows or objects: it is not used.
        if (result != FilterResult::Decoded) return false;
    }
    return true;
}

// The estimate is a + b - c, and the nearest of the three neighbours wins. With a=10, b=20, c=12
// the distances are 8, 2 and 6, so b is returned. Ties go to a, then b; the encoder used the same
// order, so changing it corrupts the data.
uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c) {
    const int pa = std::abs(int{b} - c);
    const int pb = std::abs(int{a} - c);
    const int pc = std::abs(int{a} + b - 2 * c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// Works in place and never shrinks data: after a PNG predictor each row still begins with its
// filter byte, which the reader of the rows must step over.
void UndoXRefPredictor(std::vector<uint8_t>& data, int32_t predictor, int32_t columns) {
    if (columns < 1) return;  // no row width to work with
    const size_t cols = static_cast<size_t>(columns);
    if (predictor == 2) {
        for (size_t row = 0; row + cols <= data.size(); row += cols) {
            // The first byte of a row is stored as it is and the others as differences: 5, 1, 2
            // becomes 5, 6, 8.
            for (size_t i = 1; i < cols; ++i) data[row + i] = static_cast<uint8_t>(data[row + i] + data[row + i - 1]);
        }
        return;
    }
    if (predictor < 10) return;
    // One filter byte precedes each row. With 4 columns the stride is 5, so 12 bytes hold rows at
    // 0 and 5, and the last two bytes stay untouched.
    const size_t stride = cols + 1;
    for (size_t row = 0; row + stride <= data.size(); row += stride) {
        const uint8_t filter = data[row];
        const bool firstRow = row == 0;
        for (size_t i = 1; i <= cols; ++i) {
            const size_t at = row + i;
            // Rows and bytes are undone in order, so these neighbours already hold final values.
            // The first column has no left neighbour: the byte before it is the filter byte and
            // must not be used.
            const uint8_t left = i > 1 ? data[at - 1] : 0;
            const uint8_t up = firstRow ? 0 : data[at - stride];
            const uint8_t upLeft = firstRow || i == 1 ? 0 : data[at - stride - 1];
            uint8_t add = 0;
            switch (filter) {
                case 1: add = left; break;
                case 2: add = up; break;
                // The sum is formed as int before halving: 200 and 101 give 150, where an
                // eight-bit sum would have wrapped.
                case 3: add = static_cast<uint8_t>((int{left} + up) / 2); break;
                case 4: add = PaethPredictor(left, up, upLeft); break;
                default: break;
            }
            data[at] = static_cast<uint8_t>(data[at] + add);
        }
    }
}

// The end is exclusive and must lie within the data. A negative start or a range shorter than the
// pattern gives -1, so callers may pass an unchecked offset. The result counts from data, not from
// the start of the range.
int64_t FindPattern(const uint8_t* data, int64_t from, int64_t to, std::string_view pattern) {
    if (from < 0 || to - from < static_cast<int64_t>(pattern.size())) return -1;
    const auto* first = reinterpret_cast<const char*>(data) + from;
    const auto* last = reinterpret_cast<const char*>(data) + to;
    const auto found = std::search(first, last, std::boyer_moore_horspool_searcher(pattern.begin(), pattern.end()));
    return found == last ? -1 : from + (found - first);
}

std::optional<StreamExtent> FindStreamExtent(const uint8_t* data, int32_t size, int32_t start, int32_t declared) {
    // A declared length with "endstream" right after its data stands, whatever the data holds.
    if (declared >= 0 && int64_t{start} + declared <= size) {
        // With start 100, length 50 and CR LF before the word, p moves from 150 to 152;
        // afterEndstream is then 161 and distance 61, while length stays 50.
        int64_t p = int64_t{start} + declared;
        while (p < size && (data[p] == '\r' || data[p] == '\n' || data[p] == ' ' || data[p] == '\t')) ++p;
        if (p + 9 <= size && std::memcmp(data + p, "endstream", 9) == 0) {
            StreamExtent e;
            e.length = declared;
            e.afterEndstream = static_cast<int32_t>(p + 9);
            e.distance = e.afterEndstream - start;
            return e;
        }
    }
    // The declared length was not confirmed, so the search begins again at start and takes the
    // first hit.
    const int64_t at = FindPattern(data, start, size, "endstream");
    if (at < 0) return std::nullopt;
    StreamExtent e;
    e.afterEndstream = static_cast<int32_t>(at + 9);
    e.distance = e.afterEndstream - start;
    const int64_t l = e.distance;
    // Nine is the length of "endstream"; the larger sums allow one or two bytes of whatever kind
    // between the data and the word.
    if (declared >= 0 && (l == int64_t{declared} + 9 || l == int64_t{declared} + 10 || l == int64_t{declared} + 11)) {
        e.length = declared;
    } else {
        // Without a fitting length a single blank before the word is taken as the separator; of CR
        // LF only the LF goes. If the word stands right at start after a blank, l is 9 and the
        // length becomes -1.
        const uint8_t before = at > 0 ? data[at - 1] : 0;
        const bool blank = before == ' ' || before == '\r' || before == '\n';
        e.length = static_cast<int32_t>(blank ? l - 10 : l - 9);
    }
    return e;
}

std::optional<int64_t> IntegerObjectValue(const uint8_t* data, int64_t size, int64_t offset) {
    // The header is a few bytes long; a longer search would only find another object's.
    const int64_t at = FindPattern(data, offset, std::min<int64_t>(size, offset + 48), "obj");
    if (at < 0) return std::nullopt;
    int64_t i = at + 3;
    while (i < size && PrepassBuffer::IsWhite(data[i])) ++i;
    int64_t end = i;
    // The sign counts towards the twelve characters, which bound the text given to the parser.
    if (end < size && (data[end] == '+' || data[end] == '-')) ++end;
    while (end < size && end - i < 12 && data[end] >= '0' && data[end] <= '9') ++end;
    // The parser fills 32 bits, so the wider return type never carries a larger value.
    int32_t value = 0;
    if (!ParsePrepassInt(std::string_view(reinterpret_cast<const char*>(data) + i, static_cast<size_t>(end - i)), value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace halvora
