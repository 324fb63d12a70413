// Reads qpdf's JSON description of a file into the page values the opening must reproduce.
#include "qpdf_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace halvora::integration {

namespace {

class Objects {
public:
    explicit Objects(const JsonValue& map) : map_(map) {}

    // The wrapper {"value": ...} or {"stream": ...} of the object a reference string names.
    const JsonValue* Wrapper(const JsonValue& ref) const {
        if (!ref.IsString() || ref.text.size() < 5 || ref.text.compare(ref.text.size() - 2, 2, " R") != 0) return nullptr;
        return map_.Get("obj:" + ref.text);
    }

    // The value itself, with one indirection followed.
    const JsonValue* Resolve(const JsonValue* v) const {
        if (!v) return nullptr;
        if (const JsonValue* w = Wrapper(*v)) return w->Get("value");
        return v;
    }

private:
    const JsonValue& map_;
};

// The nearest value of an inheritable key at the page or a node above it; which node had it.
const JsonValue* Inherited(const Objects& objs, const JsonValue& page, const std::string& key, bool& fromNode) {
    const JsonValue* node = &page;
    std::set<const JsonValue*> seen;
    fromNode = false;
    while (node && node->IsObject() && seen.insert(node).second) {
        if (const JsonValue* v = node->Get(key)) return objs.Resolve(v);
        node = objs.Resolve(node->Get("/Parent"));
        fromNode = true;
    }
    return nullptr;
}

bool ReadBox(const Objects& objs, const JsonValue* v, std::array<double, 4>& box) {
    if (!v || !v->IsArray() || v->items.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        const JsonValue* n = objs.Resolve(&v->items[i]);
        if (!n || !n->IsNumber()) return false;
        box[i] = n->number;
    }
    if (box[2] < box[0]) std::swap(box[0], box[2]);
    if (box[3] < box[1]) std::swap(box[1], box[3]);
    return true;
}

// The content-stream references of a page: an array, one stream, or a reference to an array.
std::vector<const JsonValue*> ContentRefs(const Objects& objs, const JsonValue& page) {
    std::vector<const JsonValue*> refs;
    const JsonValue* c = page.Get("/Contents");
    if (!c) return refs;
    if (const JsonValue* w = objs.Wrapper(*c)) {
        const JsonValue* v = w->Get("value");
        if (v && v->IsArray()) {
            for (const JsonValue& item : v->items) refs.push_back(&item);
        } else {
            refs.push_back(c);
        }
    } else if (c->IsArray()) {
        for (const JsonValue& item : c->items) refs.push_back(&item);
    }
    return refs;
}

std::string PageContent(const Objects& objs, const JsonValue& page) {
    std::string content;
    bool any = false;
    for (const JsonValue* ref : ContentRefs(objs, page)) {
        const JsonValue* w = objs.Wrapper(*ref);
        const JsonValue* stream = w ? w->Get("stream") : nullptr;
        if (!stream) continue;
        const JsonValue* dict = stream->Get("dict");
        const JsonValue* data = stream->Get("data");
        // Filters qpdf keeps at this level (pictures) are the ones the opening cannot decode.
        if (!data || !data->IsString() || (dict && dict->Get("/Filter"))) continue;
        const auto bytes = DecodeBase64(data->text);
        if (!bytes) continue;
        content += *bytes;
        content += '\n';
        any = true;
    }
    if (any) TrimPageContent(content);
    return content;
}

}  // namespace

void TrimPageContent(std::string& content) {
    size_t n = content.size();
    const auto zero = [&](size_t back) { return n >= back && content[n - back] == '\0'; };
    if (zero(6)) n -= 6;
    else if (zero(5)) n -= 5;
    else if (zero(4)) n -= 4;
    else if (zero(3)) n -= 3;
    if (zero(2)) n -= 2;
    if (zero(1)) n -= 1;
    content.resize(n);
}

std::optional<std::vector<ReferencePage>> ReferencePages(const JsonValue& json, std::string& why) {
    const JsonValue* pages = json.Get("pages");
    const JsonValue* qpdf = json.Get("qpdf");
    if (!pages || !pages->IsArray() || !qpdf || !qpdf->IsArray() || qpdf->items.size() < 2) {
        why = "qpdf's JSON has no pages or objects";
        return std::nullopt;
    }
    const Objects objs(qpdf->items[1]);
    std::vector<ReferencePage> out;
    for (const JsonValue& p : pages->items) {
        const JsonValue* ref = p.Get("object");
        const JsonValue* w = ref ? objs.Wrapper(*ref) : nullptr;
        const JsonValue* dict = w ? w->Get("value") : nullptr;
        if (!dict || !dict->IsObject()) {
            why = "a page object qpdf lists is not a dictionary";
            return std::nullopt;
        }
        ReferencePage rp;
        bool fromNode = false;
        rp.hasmedia = ReadBox(objs, Inherited(objs, *dict, "/MediaBox", fromNode), rp.media);
        const JsonValue* rot = Inherited(objs, *dict, "/Rotate", fromNode);
        if (rot && rot->IsNumber()) {
            const long r = std::lround(rot->number);
            rp.rotate = static_cast<int>(((r % 360) + 360) % 360);
            rp.rotateinherited = fromNode;
        }
        rp.content = PageContent(objs, *dict);
        out.push_back(std::move(rp));
    }
    return out;
}

bool ClassicTableOnly(std::string_view bytes) {
    if (bytes.find("/XRef") != std::string_view::npos || bytes.find("/ObjStm") != std::string_view::npos) return false;
    const size_t at = bytes.rfind("startxref");
    if (at == std::string_view::npos) return false;
    size_t i = at + 9;
    while (i < bytes.size() && std::string_view(" \t\r\n").find(bytes[i]) != std::string_view::npos) ++i;
    size_t offset = 0;
    const size_t digits = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && offset < bytes.size()) {
        offset = offset * 10 + size_t(bytes[i++] - '0');
    }
    if (i == digits || offset >= bytes.size()) return false;
    while (offset < bytes.size() && std::string_view(" \t\r\n").find(bytes[offset]) != std::string_view::npos) ++offset;
    return bytes.substr(offset, 4) == "xref";
}

}  // namespace halvora::integration
