// The rewriter's building blocks: header line, document ID, permissions and the encryption of copies.
#include "pdf/file/prepass/rewrite_parts.h"

#include "pdf/file/prepass/copy_rewrite.h"
#include "pdf/file/prepass/prepass_steps.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/prepass/prepass_string_codecs.h"
#include "pdf/file/prepass/rewriter.h"
#include "pdf/file/security/md5.h"

#include <ctime>
#include <optional>

namespace halvora {

namespace {

std::string FormatNow(const std::tm& now, const char* format) {
    char text[128];
    const size_t n = std::strftime(text, sizeof text, format, &now);
    return std::string(text, n);
}

// The stream's /Length as its dictionary gives it, directly or through a reference to an integer
// object of the table, with the span of its value in the copy; none when it is not known.
class StreamLengthTracker {
public:
    // A token read from the copy, and where it starts and ends there.
    void See(const PrepassState& st, const std::string& token, int32_t start, int32_t end) {
        int32_t value = 0;
        if (token == "R" && window_[0].text == "/Length" && ParsePrepassInt(window_[1].text, value)) {
            length_ = std::nullopt;
            if (value >= 0 && value < st.count()) {
                const std::vector<uint8_t>& copy = st.objs[static_cast<size_t>(value)].data;
                length_ = IntegerObjectValue(copy.data(), static_cast<int64_t>(copy.size()), 0);
            }
            valueStart_ = window_[0].end;
            valueEnd_ = end;
        } else if (window_[2].text == "/Length" && ParsePrepassInt(token, value)) {
            length_ = value;
            valueStart_ = window_[2].end;
            valueEnd_ = end;
        }
        window_[0] = std::move(window_[1]);
        window_[1] = std::move(window_[2]);
        window_[2] = {token, start, end};
    }
    std::optional<int64_t> length() const { return length_; }
    int32_t valueStart() const { return valueStart_; }
    int32_t valueEnd() const { return valueEnd_; }

private:
    struct Seen {
        std::string text;
        int32_t start = -1;
        int32_t end = -1;
    };
    Seen window_[3];
    std::optional<int64_t> length_;
    int32_t valueStart_ = -1;
    int32_t valueEnd_ = -1;
};

bool IsStreamBlank(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0; }

// The data of a stream that starts at the position: /Length bytes when only blanks lie between
// them and "endstream"; otherwise up to "endstream" less its end-of-line marker. The data is
// encrypted (in place when the method keeps its length, AES adds a vector and padding) and
// /Length counts the bytes written, so only an end-of-line marker follows them; the position
// moves past "endstream" (to the end when there is none).
void EncryptStream(PrepassBuffer& b, CopyRewrite& rewrite, const EncryptionState& security, int32_t number,
                   int32_t generation, const StreamLengthTracker& tracker, std::string_view objType) {
    const int32_t start = b.PrepassGetPos();
    const int64_t at = FindPattern(b.Data(), start, b.Length(), "endstream");
    if (at < 0) {
        b.PrepassSetPos(b.Length());
        return;
    }
    uint8_t* d = b.Data();
    const std::optional<int64_t> declared = tracker.length();
    bool fits = declared && *declared >= 0 && *declared <= at - start;
    for (int64_t i = fits ? start + *declared : at; i < at && fits; ++i) fits = IsStreamBlank(d[i]);
    int64_t length = at - start;
    if (fits) {
        length = *declared;
    } else {
        if (length > 0 && d[start + length - 1] == '\n') --length;
        if (length > 0 && d[start + length - 1] == '\r') --length;
    }
    const std::string cipher = EncryptObjectData(
        security, std::string_view(reinterpret_cast<const char*>(d) + start, static_cast<size_t>(length)), number,
        generation, true, objType);
    const bool resized = static_cast<int64_t>(cipher.size()) != length;
    if ((!fits || resized) && tracker.valueStart() >= 0 && tracker.valueEnd() <= start) {
        rewrite.Replace(tracker.valueStart(), tracker.valueEnd(), " " + std::to_string(cipher.size()));
    }
    if (resized) {
        rewrite.Replace(start, static_cast<int32_t>(start + length), cipher);
    } else if (length > 0) {
        std::copy(cipher.begin(), cipher.end(), d + start);
    }
    // Only an end-of-line marker may stand between the data and "endstream".
    const std::string_view gap(reinterpret_cast<const char*>(d) + start + length, static_cast<size_t>(at - start - length));
    if (gap != "" && gap != "\n" && gap != "\r\n" && gap != "\r") {
        rewrite.Replace(static_cast<int32_t>(start + length), static_cast<int32_t>(at), "\n");
    } else if (gap.empty() && resized) {
        rewrite.Replace(static_cast<int32_t>(start + length), static_cast<int32_t>(at), "\n");
    }
    b.PrepassSetPos(static_cast<int32_t>(at + 9));
}

}  // namespace

std::string PadZeros(std::string text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

std::string VersionLine(int index) {
    if (index < 0 || index > 5) index = 1;
    return "%PDF-1." + std::to_string(index + 2);
}

DocumentId MakeDocumentId(const std::string& filename) {
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    DocumentId id;
    for (const std::string& part : {FormatNow(now, "%x"), FormatNow(now, "%X"), filename}) {
        const auto digest = MD5Digest(part);
        id.bytes.append(reinterpret_cast<const char*>(digest.data()), 5);
    }
    id.text = "<" + BytesToHex(id.bytes) + ">";
    return id;
}

int32_t PermissionValue(const RewriteOptions& o) {
    uint32_t p = static_cast<uint32_t>(-3904);
    if (o.print) p += 4;
    if (o.modify) p += 8;
    if (o.copy) p += 16;
    if (o.annotate) p += 32;
    if (o.fillin) p += 256;
    if (o.accessibility) p += 512;
    if (o.assemble) p += 1024;
    if (o.highquality) p += 2048;
    return static_cast<int32_t>(p);
}

std::string EncryptObjectString(const EncryptionState& security, std::string_view bytes, int32_t number,
                                int32_t generation) {
    return EncryptObjectData(security, bytes, number, generation, false);
}

void EncryptCopy(PrepassState& st, int32_t number, int32_t generation, std::vector<uint8_t>& copy) {
    PrepassBlockScope scope(st.buffer, copy);
    PrepassBuffer& b = st.buffer;
    CopyRewrite rewrite(copy);
    StreamLengthTracker length;
    std::string previous;
    std::string_view type;  // "/Metadata" once the dictionary says /Type /Metadata
    while (!b.AtEnd()) {
        const int32_t start = b.PrepassGetPos();
        std::string token = b.PrepassReadToken();
        if (token.empty()) continue;
        length.See(st, token, start, b.PrepassGetPos());
        if (previous == "/Type" && token == "/Metadata") type = "/Metadata";
        previous = token;
        if (token[0] == '<' && token != "<<") {
            while (token.back() != '>' && !b.AtEnd()) token += b.PrepassReadToken();
            // All bytes are kept, UTF-16 strings included (see the first object pass).
            const std::string bytes = HexToChars(std::string_view(token).substr(1));
            const std::string body = BytesToHex(EncryptObjectString(st.security, bytes, number, generation));
            rewrite.Replace(start, b.PrepassGetPos(), "<" + body + ">\n");
        } else if (token[0] == '(') {
            const std::string bytes = UnescapeLiteral(StripLiteralParens(token));
            const std::string body = EscapeLiteralA(EncryptObjectString(st.security, bytes, number, generation));
            rewrite.Replace(start, b.PrepassGetPos(), "(" + body + ")\n");
        } else if (token == "stream" || token == ">stream") {
            EncryptStream(b, rewrite, st.security, number, generation, length, type);
        }
    }
    rewrite.Finish(copy);
}

}  // namespace halvora
