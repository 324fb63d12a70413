// The PDF/A-1b checks on a written file: its objects are read one after another (streams skipped
// by their length), their dictionaries walked as token trees, and page and form content inflated
// and scanned for CMYK colour operators.
#include "pdf/writer/pdfa_findings.h"

#include "pdf/file/filters/inflate_buffer.h"
#include "pdf/writer/token_tree.h"
#include "pdf/writer/written_objects.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <span>

namespace halvora {

namespace {

// Collects object numbers under the text of each finding. The map is ordered, so the lines come
// out sorted by that text, not in the order the checks ran.
class Findings {
public:
    void Add(const std::string& kind, int32_t object) {
        std::vector<int32_t>& list = found_[kind];
        // At most five objects are kept per kind. Only the last entry is compared, which suffices
        // to list an object once when it shows the same thing several times in a row: 12, 12, 15
        // is kept as 12, 15.
        if (list.size() < 5 && (list.empty() || list.back() != object)) list.push_back(object);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& [kind, objects] : found_) {
            std::string line = kind;
            // Object 0 stands for a finding about the file as a whole, which is printed without
            // numbers.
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

// /Type0 and /Type3 are left out on purpose: the program of a composite font belongs to its
// descendant CIDFont, which is listed here, and Type3 glyphs are content streams of the file
// itself.
constexpr std::string_view kFontSubtypes[] = {"/Type1", "/MMType1", "/TrueType", "/CIDFontType0", "/CIDFontType2"};

struct Walker {
    Findings& findings;
    // The pointers lead into the token trees of the scanned objects, so those objects must outlive
    // the walker and stay where they are.
    std::vector<std::pair<int32_t, const TokenNode*>> fontsWithDescriptor;
    std::set<int32_t> contents;  // page content streams

    // Called for name tokens at any walked depth, so a filter is found whether it stands alone or
    // inside a filter array.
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
            // The kind and the empty check must come before tokens[0] is read. An alpha of 0.5 is
            // reported, 1 and 1.0 are not.
            if (a && a->kind == TokenNode::Kind::Token && !a->tokens.empty() && std::atof(a->tokens[0].c_str()) < 1.0)
                findings.Add("constant alpha below 1", obj);
        }
        if (const TokenNode* bm = Entry(d, "/BM"); bm && !IsName(bm, "/Normal") && !IsName(bm, "/Compatible")) {
            // An array of blend modes counts as one that is not normal.
            findings.Add("blend mode", obj);
        }
        // A text or field annotation without an appearance is drawn by each reader in a font of
        // the reader's choosing (the one its /DA names), which the file does not embed.
        if ((IsName(Entry(d, "/Subtype"), "/FreeText") || IsName(Entry(d, "/Subtype"), "/Widget")) && Entry(d, "/DA") &&
            !Entry(d, "/AP")) {
            findings.Add("text annotation without an appearance stream", obj);
        }
        if (Entry(d, "/JS") || IsName(Entry(d, "/S"), "/JavaScript")) findings.Add("JavaScript", obj);
        if (IsName(Entry(d, "/S"), "/Launch")) findings.Add("Launch action", obj);
        const TokenNode* subtype = Entry(d, "/Subtype");
        // Requiring /BaseFont keeps other dictionaries that have a /Subtype, such as annotations
        // and XObjects, out of the font check.
        if (subtype && Entry(d, "/BaseFont")) {
            for (std::string_view t : kFontSubtypes) {
                if (!IsName(subtype, t)) continue;
                const TokenNode* desc = Entry(d, "/FontDescriptor");
                if (!desc) {
                    findings.Add("font without embedded program", obj);
                } else {
                    // The descriptor may be a reference, and the walker has no table of objects by
                    // number. PdfaFindings resolves it after the walk and looks for the program
                    // there.
                    fontsWithDescriptor.emplace_back(obj, desc);
                }
            }
        }
        if (IsName(Entry(d, "/Type"), "/Page")) {
            if (const TokenNode* c = Entry(d, "/Contents")) {
                // /Contents is either one reference or an array of them. The numbers are only
                // noted here, since a content stream may stand before or after its page in the
                // file.
                if (c->kind == TokenNode::Kind::Reference) contents.insert(ReferenceNumber(*c));
                for (const TokenNode& item : c->items)
                    if (item.kind == TokenNode::Kind::Reference) contents.insert(ReferenceNumber(item));
            }
        }
    }

    void Walk(const TokenNode& node, int32_t obj, int depth = 0) {
        // Bounds the recursion, so deeply nested input cannot exhaust the stack; nodes below the
        // limit are not checked.
        if (depth > kMaxTokenTreeDepth) return;
        if (node.kind == TokenNode::Kind::Token) {
            for (const std::string& t : node.tokens)
                if (!t.empty() && t[0] == '/') Name(t, obj);
            return;
        }
        // The dictionary is judged as a unit first, then its items are walked too. A graphics
        // state nested directly in a page's resources is thus checked as well and reported under
        // the number of the enclosing object.
        if (node.kind == TokenNode::Kind::Dictionary) Dictionary(node, obj);
        for (const TokenNode& item : node.items) Walk(item, obj, depth + 1);
    }
};

// The three keys hold Type 1, TrueType and compact (CFF or OpenType) programs; one of them is
// enough.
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
    // Flate counts alone or as the single entry of an array. A longer chain would leave data that
    // is still encoded after inflating, and scanning that for operators would be meaningless.
    const bool flate = IsName(filter, "/FlateDecode") ||
                       (filter->kind == TokenNode::Kind::Array && filter->items.size() == 1 && IsName(&filter->items[0], "/FlateDecode"));
    return flate && InflateBuffer(bytes, o.data.size() * 4, out) == FilterResult::Decoded;
}

void CheckContent(const ScannedObject& o, Findings& findings) {
    std::vector<uint8_t> bytes;
    if (!DecodedContent(o, bytes)) return;
    for (const std::string& t : TextTokens(std::string(bytes.begin(), bytes.end()))) {
        // The operators k and K set the CMYK fill and stroke colour, and /CMYK is the short name
        // inline images use for the colour space. One hit settles the stream, so the scan stops
        // there.
        if (t == "k" || t == "K" || t == "/DeviceCMYK" || t == "/CMYK") {
            findings.Add("DeviceCMYK colour", o.num);
            return;
        }
    }
}

// Stream data that readers cannot decode: JPEG data that does not open as JPEG data does, Flate
// data that does not inflate. A file copied through with such data is damaged, not PDF/A.
void CheckStreamData(const ScannedObject& o, Findings& findings) {
    const TokenNode* filter = Entry(o.value, "/Filter");
    if (!filter) return;
    const TokenNode* first = filter;
    // The first filter of an array is the one that applies to the bytes as they stand in the file,
    // so it alone can be tested on them. An empty array leaves no filter to test.
    if (filter->kind == TokenNode::Kind::Array) first = filter->items.empty() ? nullptr : &filter->items[0];
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(o.data.data()), o.data.size());
    bool broken = false;
    if (IsName(first, "/DCTDecode")) {
        // JPEG data opens with the start-of-image marker FF D8.
        broken = bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8;
    } else if (IsName(first, "/FlateDecode")) {
        std::vector<uint8_t> out;
        broken = InflateBuffer(bytes, bytes.size() * 4, out) == FilterResult::NotDecoded;
    }
    if (broken) findings.Add("stream data that cannot be decoded", o.num);
}

void CheckCatalog(const TokenNode& catalog, const std::map<int32_t, const ScannedObject*>& byNumber, Findings& findings) {
    // Gives null for a missing entry, for a value that is not a reference and for a number without
    // an object, so callers need one test only.
    const auto resolve = [&byNumber](const TokenNode* n) -> const ScannedObject* {
        if (!n || n->kind != TokenNode::Kind::Reference) return nullptr;
        const auto it = byNumber.find(ReferenceNumber(*n));
        return it == byNumber.end() ? nullptr : it->second;
    };
    const ScannedObject* meta = resolve(Entry(catalog, "/Metadata"));
    // PDF/A-1 wants the metadata stream unfiltered, so that tools that cannot read PDF can find
    // the XMP packet as plain text. The search below relies on this too, as it reads the raw
    // stream data.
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
            // An output intent may be written directly in the array or referenced; both are read
            // the same way.
            const TokenNode& d = o ? o->value : item;
            if (IsName(Entry(d, "/S"), "/GTS_PDFA1") && Entry(d, "/DestOutputProfile")) intent = true;
        }
    }
    if (!intent) findings.Add("no /GTS_PDFA1 output intent with a profile", 0);
}

}  // namespace

std::vector<std::string> PdfaFindings(std::string_view file) {
    Findings findings;
    // substr stops at the end of a shorter file, so an empty or cut one simply fails the
    // comparison.
    if (file.substr(0, 8) != "%PDF-1.4") findings.Add("header is not %PDF-1.4", 0);
    const std::vector<ScannedObject> objects = ScanWrittenObjects(file);
    // Points into objects, which must not be changed from here on.
    std::map<int32_t, const ScannedObject*> byNumber;
    for (const ScannedObject& o : objects) byNumber[o.num] = &o;  // the last definition counts
    const TokenNode trailerDict = WrittenTrailer(file);
    // Without a trailer dictionary nothing can be told unreachable, so every scanned object is
    // checked instead of none.
    const bool whole = trailerDict.kind != TokenNode::Kind::Dictionary;
    const std::set<int32_t> reachable = whole ? std::set<int32_t>{} : ObjectsTheTrailerReaches(trailerDict, byNumber);
    const auto inDocument = [&](const ScannedObject& o) { return whole || reachable.count(o.num) > 0; };
    // The walk over all objects has to finish before the two loops below, which use the font
    // descriptors and content stream numbers it gathers.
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
        // A descriptor whose object does not exist counts like one without a program.
        if (!d || !HasProgram(*d)) findings.Add("font without embedded program", font);
    }
    for (const ScannedObject& o : objects) {
        if (!inDocument(o) || !o.stream) continue;
        // Form XObjects carry their own content and are recognised by their subtype; page content
        // streams have no such mark and are known only by the numbers the walker noted.
        if (walker.contents.count(o.num) || IsName(Entry(o.value, "/Subtype"), "/Form")) CheckContent(o, findings);
        CheckStreamData(o, findings);
    }
    // The trailer is not among the objects walked above, so its entry is looked up separately.
    if (Entry(trailerDict, "/Encrypt")) findings.Add("encryption", 0);
    if (catalog) {
        CheckCatalog(*catalog, byNumber, findings);
    } else {
        findings.Add("no catalog", 0);
    }
    return findings.Lines();
}

}  // namespace halvora
