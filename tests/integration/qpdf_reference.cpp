// Reads qpdf's JSON description of a file into the page values the opening must reproduce.
#include "qpdf_reference.h"

#include "qpdf_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace halvora::integration {

namespace {

// The nearest value of an inheritable key at the page or a node above it; which node had it.
const JsonValue* Inherited(const QpdfObjects& objs, const JsonValue& page, const std::string& key, bool& fromNode) {
    const JsonValue* node = &page;
    // Resolve returns the same pointer for the same object, so a /Parent chain that loops back is
    // noticed here and the climb ends.
    std::set<const JsonValue*> seen;
    fromNode = false;
    while (node && node->IsObject() && seen.insert(node).second) {
        // The nearest node with the key decides, even when its value is a reference that leads
        // nowhere; the climb does not go on past it.
        if (const JsonValue* v = node->Get(key)) return objs.Resolve(v);
        node = objs.Resolve(node->Get("/Parent"));
        fromNode = true;
    }
    return nullptr;
}

// Puts the corners in order, so 612 792 0 0 becomes 0 0 612 792. The numbers may themselves be
// references. On false, box may already hold some of them, so callers have to go by the result.
bool ReadBox(const QpdfObjects& objs, const JsonValue* v, std::array<double, 4>& box) {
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
std::vector<const JsonValue*> ContentRefs(const QpdfObjects& objs, const JsonValue& page) {
    std::vector<const JsonValue*> refs;
    const JsonValue* c = page.Get("/Contents");
    if (!c) return refs;
    // Wrapper gives null for anything but a reference, so an array written directly in the page
    // falls to the branch below. A reference to something other than an array is kept as it is, as
    // the page's single stream.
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

bool OpeningDecodes(const std::string& filter) {
    static const std::set<std::string> kFilters = {"/FlateDecode", "/Fl", "/LZWDecode", "/LZW", "/ASCII85Decode",
                                                   "/A85", "/ASCIIHexDecode", "/AHx", "/RunLengthDecode", "/RL"};
    return kFilters.count(filter) != 0;
}

// Whether qpdf left a filter on the stream that the opening would have decoded.
bool UndecodedByQpdf(const JsonValue* filter) {
    // One such filter in an array is enough, since the data then still lacks a decoding step the
    // opening would have done.
    if (!filter) return false;
    if (filter->IsString()) return OpeningDecodes(filter->text);
    if (filter->IsArray()) {
        for (const JsonValue& f : filter->items) {
            if (f.IsString() && OpeningDecodes(f.text)) return true;
        }
    }
    return false;
}

// Removes one "\n", "\r\n" or "\r" and no more: "Q\n\n" becomes "Q\n".
void CutOneLineEnd(std::string& s) {
    if (!s.empty() && s.back() == '\n') s.pop_back();
    if (!s.empty() && s.back() == '\r') s.pop_back();
}

// Joins the page's streams in two forms, which differ in whether a stream's own last line end is
// kept before the added one: "q\r\n" gives "q\r\n\n" in content and "q\n" in contentlineends.
// Streams without usable data are skipped; contentknown turns false when the filter left on one is
// among those the opening decodes, as the joined content then lacks a part.
void PageContent(const QpdfObjects& objs, const JsonValue& page, ReferencePage& rp) {
    bool any = false;
    for (const JsonValue* ref : ContentRefs(objs, page)) {
        const JsonValue* w = objs.Wrapper(*ref);
        const JsonValue* stream = w ? w->Get("stream") : nullptr;
        if (!stream) continue;
        const JsonValue* dict = stream->Get("dict");
        const JsonValue* data = stream->Get("data");
        const JsonValue* filter = dict ? objs.Resolve(dict->Get("/Filter")) : nullptr;
        if (UndecodedByQpdf(filter)) rp.contentknown = false;
        // Filters qpdf keeps at this level (pictures) are the ones the opening cannot decode.
        if (!data || !data->IsString() || filter) continue;
        auto bytes = DecodeBase64(data->text);
        if (!bytes) continue;
        rp.content += *bytes;
        rp.content += '\n';
        // Changes the bytes in place, so content must have taken them before.
        CutOneLineEnd(*bytes);
        rp.contentlineends += *bytes;
        rp.contentlineends += '\n';
        any = true;
    }
    if (any) {
        TrimPageContent(rp.content);
        TrimPageContent(rp.contentlineends);
    }
}

}  // namespace

// Drops zero bytes at the end, along with a line end right after them, which would otherwise
// shield them: "Q\0\0\n" becomes "Q". Without a zero before it the line end stays, so "Q\n" is
// unchanged.
void TrimPageContent(std::string& content) {
    size_t n = content.size();
    if (n >= 2 && content[n - 1] == '\n' && content[n - 2] == '\0') --n;
    while (n > 0 && content[n - 1] == '\0') --n;
    content.resize(n);
}

// Gives the pages in the order qpdf lists them. One page that is no dictionary fails the whole
// call, and why is set just on failure.
std::optional<std::vector<ReferencePage>> ReferencePages(const JsonValue& json, std::string& why) {
    const JsonValue* pages = json.Get("pages");
    const JsonValue* qpdf = json.Get("qpdf");
    if (!pages || !pages->IsArray() || !qpdf || !qpdf->IsArray() || qpdf->items.size() < 2) {
        why = "qpdf's JSON has no pages or objects";
        return std::nullopt;
    }
    const QpdfObjects objs(json);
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
            // The remainder of a negative number is negative in C++, hence the second step: -90
            // becomes 270, and 450 becomes 90.
            rp.rotate = static_cast<int>(((r % 360) + 360) % 360);
            // fromNode is reset by each Inherited call, so here it speaks of /Rotate and not of
            // /MediaBox.
            rp.rotateinherited = fromNode;
        }
        PageContent(objs, *dict, rp);
        out.push_back(std::move(rp));
    }
    return out;
}

}  // namespace halvora::integration
