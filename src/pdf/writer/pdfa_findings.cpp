// The PDF/A-1b checks on a written file: its objects are read one after another (streams skipped
// by their length), their dictionaries walked as token trees, and page and form content inflated
// and scanned for CMYK colour operators.
#include "pdf/writer/pdfa_findings.h"

#include "pdf/file/filters/inflate_buffer.h"
#include "pdf/writer/token_tree.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <span>

namespace halvora {

namespace {

struct ScannedObject {
    int32_t num = 0;
    TokenNode value;
    bool stream = false;
    std::string_view data;
};

bool Space(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The number in front of "gen obj" that ends at `at` (the position of "obj"), -1 when none.
int32_t ObjectNumberBefore(std::string_view f, size_t at) {
    size_t i = at;
    const auto skipSpaces = [&] {
        size_t n = 0;
        while (i > 0 && Space(f[i - 1])) --i, ++n;
        return n;
    };
    const auto digits = [&] {
        size_t end = i;
        while (i > 0 && Digit(f[i - 1])) --i;
        return end - i;
    };
    if (skipSpaces() == 0 || digits() == 0 || skipSpaces() == 0) return -1;
    const size_t end = i;
    if (digits() == 0 || end - i > 9) return -1;
    if (i > 0 && !Space(f[i - 1])) return -1;
    return std::atoi(std::string(f.substr(i, end - i)).c_str());
}

// The keyword `word` at `at` stands alone.
bool KeywordAt(std::string_view f, size_t at, std::string_view word) {
    if (f.substr(at, word.size()) != word) return false;
    const size_t after = at + word.size();
    return (at == 0 || Space(f[at - 1]) || f[at - 1] == '>') && (after >= f.size() || !std::isalnum(static_cast<unsigned char>(f[after])));
}

const TokenNode* Entry(const TokenNode& dict, std::string_view key) {
    if (dict.kind != TokenNode::Kind::Dictionary) return nullptr;
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& k = dict.items[i];
        if (k.kind == TokenNode::Kind::Token && !k.tokens.empty() && k.tokens[0] == key) return &dict.items[i + 1];
    }
    return nullptr;
}

bool IsName(const TokenNode* node, std::string_view name) {
    return node && node->kind == TokenNode::Kind::Token && !node->tokens.empty() && node->tokens[0] == name;
}

std::vector<ScannedObject> ScanObjects(std::string_view f) {
    std::vector<ScannedObject> objects;
    size_t pos = 0;
    while (true) {
        const size_t at = f.find("obj", pos);
        if (at == std::string_view::npos) break;
        pos = at + 3;
        if (at + 3 < f.size() && std::isalnum(static_cast<unsigned char>(f[at + 3]))) continue;
        const int32_t num = ObjectNumberBefore(f, at);
        if (num < 0) continue;
        // The body ends at "stream" or "endobj", whichever comes first.
        size_t streamAt = f.find("stream", pos), endAt = f.find("endobj", pos);
        while (streamAt != std::string_view::npos && !KeywordAt(f, streamAt, "stream")) streamAt = f.find("stream", streamAt + 1);
        const size_t bodyEnd = std::min(streamAt, endAt);
        if (bodyEnd == std::string_view::npos) break;
        ScannedObject o;
        o.num = num;
        const std::vector<std::string> tokens = TextTokens(std::string(f.substr(pos, bodyEnd - pos)));
        size_t from = 0;
        o.value = ParseTokenValue(tokens, from);
        if (bodyEnd == streamAt && streamAt < endAt) {
            size_t data = streamAt + 6;
            if (data < f.size() && f[data] == '\r') ++data;
            if (data < f.size() && f[data] == '\n') ++data;
            size_t stop = std::string_view::npos;
            if (const TokenNode* len = Entry(o.value, "/Length"); len && len->kind == TokenNode::Kind::Token && !len->tokens.empty()) {
                const long long n = std::atoll(len->tokens[0].c_str());
                if (n >= 0 && data + static_cast<size_t>(n) <= f.size()) {
                    size_t e = data + static_cast<size_t>(n);
                    while (e < f.size() && Space(f[e])) ++e;
                    if (f.substr(e, 9) == "endstream") stop = data + static_cast<size_t>(n);
                }
            }
            const size_t endstream = stop != std::string_view::npos ? stop : f.find("endstream", data);
            if (endstream == std::string_view::npos) break;
            o.stream = true;
            o.data = f.substr(data, endstream - data);
            pos = endstream;
        } else {
            pos = endAt + 6;
        }
        objects.push_back(std::move(o));
    }
    return objects;
}

class Findings {
public:
    void Add(const std::string& kind, int32_t object) {
        std::vector<int32_t>& list = found_[kind];
        if (list.size() < 5 && (list.empty() || list.back() != object)) list.push_back(object);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& [kind, objects] : found_) {
            std::string line = kind;
            if (!objects.empty() && objects[0] > 0) {
                line += objects.size() == 1 ? " (object " : " (objects ";
                for (size_t i = 0; i < objects.size(); ++i) line += (i ? ", " : "") + std::to_string(objects[i]);
                line += ")";
            }
            lines.push_back(line);
        }
        return lines;
    }

private:
    std::map<std::string, std::vector<int32_t>> found_;
};

constexpr std::string_view kFontSubtypes[] = {"/Type1", "/MMType1", "/TrueType", "/CIDFontType0", "/CIDFontType2"};

struct Walker {
    Findings& findings;
    std::vector<std::pair<int32_t, const TokenNode*>> fontsWithDescriptor;
    std::set<int32_t> contents;  // page content streams

    void Name(const std::string& name, int32_t obj) {
        if (name == "/DeviceCMYK") findings.Add("DeviceCMYK colour", obj);
        if (name == "/LZWDecode" || name == "/LZW") findings.Add("LZW-compressed data", obj);
        if (name == "/JPXDecode") findings.Add("JPEG 2000 (JPX) data", obj);
        if (name == "/EmbeddedFiles" || name == "/EmbeddedFile") findings.Add("embedded files", obj);
    }

    void Dictionary(const TokenNode& d, int32_t obj) {
        if (IsName(Entry(d, "/S"), "/Transparency")) findings.Add("transparency group", obj);
        if (const TokenNode* m = Entry(d, "/SMask"); m && !IsName(m, "/None")) findings.Add("soft mask", obj);
        for (const char* key : {"/CA", "/ca"}) {
            const TokenNode* a = Entry(d, key);
            if (a && a->kind == TokenNode::Kind::Token && !a->tokens.empty() && std::atof(a->tokens[0].c_str()) < 1.0)
                findings.Add("constant alpha below 1", obj);
        }
        if (const TokenNode* bm = Entry(d, "/BM"); bm && !IsName(bm, "/Normal") && !IsName(bm, "/Compatible")) {
            // An array of blend modes counts as one that is not normal.
            findings.Add("blend mode", obj);
        }
        if (Entry(d, "/JS") || IsName(Entry(d, "/S"), "/JavaScript")) findings.Add("JavaScript", obj);
        if (IsName(Entry(d, "/S"), "/Launch")) findings.Add("Launch action", obj);
        const TokenNode* subtype = Entry(d, "/Subtype");
        if (subtype && Entry(d, "/BaseFont")) {
            for (std::string_view t : kFontSubtypes) {
                if (!IsName(subtype, t)) continue;
                const TokenNode* desc = Entry(d, "/FontDescriptor");
                if (!desc) {
                    findings.Add("font without embedded program", obj);
                } else {
                    fontsWithDescriptor.emplace_back(obj, desc);
                }
            }
        }
        if (IsName(Entry(d, "/Type"), "/Page")) {
            if (const TokenNode* c = Entry(d, "/Contents")) {
                if (c->kind == TokenNode::Kind::Reference) contents.insert(ReferenceNumber(*c));
                for (const TokenNode& item : c->items)
                    if (item.kind == TokenNode::Kind::Reference) contents.insert(ReferenceNumber(item));
            }
        }
    }

    void Walk(const TokenNode& node, int32_t obj, int depth = 0) {
        if (depth > kMaxTokenTreeDepth) return;
        if (node.kind == TokenNode::Kind::Token) {
            for (const std::string& t : node.tokens)
                if (!t.empty() && t[0] == '/') Name(t, obj);
            return;
        }
        if (node.kind == TokenNode::Kind::Dictionary) Dictionary(node, obj);
        for (const TokenNode& item : node.items) Walk(item, obj, depth + 1);
    }
};

bool HasProgram(const TokenNode& descriptor) {
    return Entry(descriptor, "/FontFile") || Entry(descriptor, "/FontFile2") || Entry(descriptor, "/FontFile3");
}

// Content decoded when it is unfiltered or Flate; other filters are not looked into.
bool DecodedContent(const ScannedObject& o, std::vector<uint8_t>& out) {
    const TokenNode* filter = Entry(o.value, "/Filter");
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(o.data.data()), o.data.size());
    if (!filter) {
        out.assign(bytes.begin(), bytes.end());
        return true;
    }
    const bool flate = IsName(filter, "/FlateDecode") ||
                       (filter->kind == TokenNode::Kind::Array && filter->items.size() == 1 && IsName(&filter->items[0], "/FlateDecode"));
    return flate && InflateBuffer(bytes, o.data.size() * 4, out) == FilterResult::Decoded;
}

void CheckContent(const ScannedObject& o, Findings& findings) {
    std::vector<uint8_t> bytes;
    if (!DecodedContent(o, bytes)) return;
    for (const std::string& t : TextTokens(std::string(bytes.begin(), bytes.end()))) {
        if (t == "k" || t == "K" || t == "/DeviceCMYK" || t == "/CMYK") {
            findings.Add("DeviceCMYK colour", o.num);
            return;
        }
    }
}

void CheckCatalog(const TokenNode& catalog, const std::map<int32_t, const ScannedObject*>& byNumber, Findings& findings) {
    const auto resolve = [&byNumber](const TokenNode* n) -> const ScannedObject* {
        if (!n || n->kind != TokenNode::Kind::Reference) return nullptr;
        const auto it = byNumber.find(ReferenceNumber(*n));
        return it == byNumber.end() ? nullptr : it->second;
    };
    const ScannedObject* meta = resolve(Entry(catalog, "/Metadata"));
    if (!meta || !meta->stream || Entry(meta->value, "/Filter")) {
        findings.Add("no unfiltered XMP metadata", 0);
    } else if (meta->data.find("<pdfaid:part>1</pdfaid:part>") == std::string_view::npos ||
               meta->data.find("<pdfaid:conformance>B</pdfaid:conformance>") == std::string_view::npos) {
        findings.Add("metadata without the PDF/A-1b identification", meta->num);
    }
    bool intent = false;
    if (const TokenNode* intents = Entry(catalog, "/OutputIntents"); intents && intents->kind == TokenNode::Kind::Array) {
        for (const TokenNode& item : intents->items) {
            const ScannedObject* o = resolve(&item);
            const TokenNode& d = o ? o->value : item;
            if (IsName(Entry(d, "/S"), "/GTS_PDFA1") && Entry(d, "/DestOutputProfile")) intent = true;
        }
    }
    if (!intent) findings.Add("no /GTS_PDFA1 output intent with a profile", 0);
}

void CollectReferences(const TokenNode& node, std::vector<int32_t>& out, int depth = 0) {
    if (depth > kMaxTokenTreeDepth) return;
    if (node.kind == TokenNode::Kind::Reference) out.push_back(ReferenceNumber(node));
    for (const TokenNode& item : node.items) CollectReferences(item, out, depth + 1);
}

// The objects the trailer reaches: only they are part of the document.
std::set<int32_t> Reachable(const TokenNode& trailer, const std::map<int32_t, const ScannedObject*>& byNumber) {
    std::set<int32_t> seen;
    std::vector<int32_t> todo;
    CollectReferences(trailer, todo);
    while (!todo.empty()) {
        const int32_t n = todo.back();
        todo.pop_back();
        if (!seen.insert(n).second) continue;
        const auto it = byNumber.find(n);
        if (it != byNumber.end()) CollectReferences(it->second->value, todo);
    }
    return seen;
}

}  // namespace

std::vector<std::string> PdfaFindings(std::string_view file) {
    Findings findings;
    if (file.substr(0, 8) != "%PDF-1.4") findings.Add("header is not %PDF-1.4", 0);
    const std::vector<ScannedObject> objects = ScanObjects(file);
    std::map<int32_t, const ScannedObject*> byNumber;
    for (const ScannedObject& o : objects) byNumber[o.num] = &o;  // the last definition counts
    const size_t trailer = file.rfind("trailer");
    TokenNode trailerDict;
    if (trailer != std::string_view::npos) {
        const std::vector<std::string> tokens = TextTokens(std::string(file.substr(trailer + 7)));
        size_t from = 0;
        trailerDict = ParseTokenValue(tokens, from);
    }
    const bool whole = trailerDict.kind != TokenNode::Kind::Dictionary;
    const std::set<int32_t> reachable = whole ? std::set<int32_t>{} : Reachable(trailerDict, byNumber);
    const auto inDocument = [&](const ScannedObject& o) { return whole || reachable.count(o.num) > 0; };
    Walker walker{findings, {}, {}};
    const TokenNode* catalog = nullptr;
    for (const ScannedObject& o : objects) {
        if (!inDocument(o)) continue;
        walker.Walk(o.value, o.num);
        const TokenNode* type = Entry(o.value, "/Type");
        if (IsName(type, "/ObjStm") || IsName(type, "/XRef")) findings.Add("object or cross-reference streams", o.num);
        if (IsName(type, "/Catalog")) catalog = &o.value;
    }
    for (const auto& [font, desc] : walker.fontsWithDescriptor) {
        const TokenNode* d = desc;
        if (desc->kind == TokenNode::Kind::Reference) {
            const auto it = byNumber.find(ReferenceNumber(*desc));
            d = it == byNumber.end() ? nullptr : &it->second->value;
        }
        if (!d || !HasProgram(*d)) findings.Add("font without embedded program", font);
    }
    for (const ScannedObject& o : objects) {
        if (inDocument(o) && o.stream && (walker.contents.count(o.num) || IsName(Entry(o.value, "/Subtype"), "/Form"))) CheckContent(o, findings);
    }
    if (Entry(trailerDict, "/Encrypt")) findings.Add("encryption", 0);
    if (catalog) {
        CheckCatalog(*catalog, byNumber, findings);
    } else {
        findings.Add("no catalog", 0);
    }
    return findings.Lines();
}

}  // namespace halvora
