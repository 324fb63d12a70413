#include "document/object_fingerprint.h"

#include "model/document_state.h"
#include "pdf/file/security/cipher_primitives.h"
#include "pdf/file/xref_table.h"
#include "pdf/writer/loaded_object_copy.h"

#include <string_view>

namespace halvora {

namespace {

// Deeper reference chains than this are not followed: they are marked, not described.
constexpr int kMaxDepth = 48;

bool IsReferenceAt(const std::vector<std::string>& tokens, size_t i, int32_t& n) {
    int32_t g = 0;
    return i + 2 < tokens.size() && tokens[i + 2] == "R" && TokenToInt(tokens[i], n) && TokenToInt(tokens[i + 1], g);
}

// The stored stream data: as long as its checked /Length, else up to "endstream" without the
// line end before it.
std::string_view StreamData(const FileBuffer& fb, const LoadedObjectExtent& x) {
    if (x.streamdata < 0 || x.streamdata > fb.flen) return {};
    int64_t end = x.checkedlength >= 0 ? x.streamdata + x.checkedlength : x.streamend;
    if (x.checkedlength < 0) {
        if (end > x.streamdata && fb.fi[end - 1] == '\n') --end;
        if (end > x.streamdata && fb.fi[end - 1] == '\r') --end;
    }
    if (end < x.streamdata || end > fb.flen) return {};
    return {reinterpret_cast<const char*>(fb.fi) + x.streamdata, static_cast<size_t>(end - x.streamdata)};
}

}  // namespace

std::string ObjectFingerprints::OfTokens(const std::vector<std::string>& tokens) { return Resolved(tokens, 0); }

std::string ObjectFingerprints::OfEntries(const std::vector<TDirEntry>& entries) {
    std::string text;
    for (const TDirEntry& e : entries) text += Resolved(e.tokens, 0) + "\n";
    return text;
}

std::string ObjectFingerprints::OfObject(int32_t n) { return Object(n, 0); }

std::string ObjectFingerprints::Resolved(const std::vector<std::string>& tokens, int depth) {
    std::string text;
    for (size_t i = 0; i < tokens.size(); ++i) {
        int32_t n = 0;
        if (IsReferenceAt(tokens, i, n)) {
            const auto found = digests_.find(n);
            text += "{" + (found != digests_.end() ? found->second : Object(n, depth + 1)) + "} ";
            i += 2;
            continue;
        }
        text += tokens[i] + " ";
    }
    return text;
}

std::string ObjectFingerprints::Object(int32_t n, int depth) {
    if (const auto found = digests_.find(n); found != digests_.end()) return found->second;
    if (depth > kMaxDepth || open_.count(n)) {
        partial_ = true;
        return depth > kMaxDepth ? "deep" : "cycle";
    }
    LoadedObjectExtent x;
    if (!FindLoadedObjectExtent(doc_, n, x)) return "missing";
    const FileBuffer& fb = doc_.fb;
    const std::vector<std::string> tokens = LoadedObjectTokens(doc_, x);
    const bool outer = partial_;
    partial_ = false;
    open_.insert(n);
    std::string text = Resolved(tokens, depth);
    open_.erase(n);
    if (x.streamdata >= 0) text += "stream " + SHA256Digest(StreamData(fb, x));
    std::string digest = SHA256Digest(text);
    // A digest that met an open object or the depth limit depends on where the walk began: it is
    // not kept for others.
    if (!partial_) digests_[n] = digest;
    partial_ = partial_ || outer;
    return digest;
}

}  // namespace halvora
