// XMP packets merged with libxml2. Parsing loads no DTD, reaches no network and substitutes no
// entities, so a hostile packet can neither fetch nor expand anything. The library is opened on
// the first merge: it and the Unicode tables it loads cost every start of the program otherwise.
#include "pdf/writer/xmp_merge.h"

#include "platform/lazy_library.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace halvora {

namespace {

constexpr char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// The functions of libxml2 the merge calls; all set, or the library is taken as missing.
struct XmlFunctions {
    decltype(&xmlReadMemory) readMemory = nullptr;
    decltype(&xmlFreeDoc) freeDoc = nullptr;
    decltype(&xmlDocGetRootElement) rootElement = nullptr;
    decltype(&xmlUnlinkNode) unlinkNode = nullptr;
    decltype(&xmlFreeNode) freeNode = nullptr;
    decltype(&xmlRemoveProp) removeProp = nullptr;
    decltype(&xmlDocCopyNode) docCopyNode = nullptr;
    decltype(&xmlAddChild) addChild = nullptr;
    decltype(&xmlBufferCreate) bufferCreate = nullptr;
    decltype(&xmlBufferFree) bufferFree = nullptr;
    decltype(&xmlNodeDump) nodeDump = nullptr;
    decltype(&xmlBufferContent) bufferContent = nullptr;
    decltype(&xmlBufferLength) bufferLength = nullptr;
    bool complete = false;
};

const XmlFunctions& Xml() {
    static const XmlFunctions functions = [] {
        static LazyLibrary library("libxml2.so.2");
        XmlFunctions f;
        f.complete = library.Load(f.readMemory, "xmlReadMemory") && library.Load(f.freeDoc, "xmlFreeDoc") &&
                     library.Load(f.rootElement, "xmlDocGetRootElement") &&
                     library.Load(f.unlinkNode, "xmlUnlinkNode") && library.Load(f.freeNode, "xmlFreeNode") &&
                     library.Load(f.removeProp, "xmlRemoveProp") && library.Load(f.docCopyNode, "xmlDocCopyNode") &&
                     library.Load(f.addChild, "xmlAddChild") && library.Load(f.bufferCreate, "xmlBufferCreate") &&
                     library.Load(f.bufferFree, "xmlBufferFree") && library.Load(f.nodeDump, "xmlNodeDump") &&
                     library.Load(f.bufferContent, "xmlBufferContent") &&
                     library.Load(f.bufferLength, "xmlBufferLength");
        return f;
    }();
    return functions;
}

struct XmlDocFree {
    void operator()(xmlDoc* d) const { Xml().freeDoc(d); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

struct XmlBufferFree {
    void operator()(xmlBuffer* b) const { Xml().bufferFree(b); }
};

using PropertyName = std::pair<std::string, std::string>;  // namespace URI, local name

const char* Text(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

XmlDoc Parse(std::string_view text) {
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX) || !Xml().complete) return nullptr;
    return XmlDoc(Xml().readMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

bool IsRdf(const xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE && n->ns != nullptr && n->ns->href != nullptr &&
           std::string_view(Text(n->ns->href)) == kRdfNamespace && std::string_view(Text(n->name)) == name;
}

xmlNode* FindRdf(xmlNode* n, int depth) {
    for (; n != nullptr; n = n->next) {
        if (IsRdf(n, "RDF")) return n;
        if (n->type == XML_ELEMENT_NODE && depth < 8) {
            if (xmlNode* found = FindRdf(n->children, depth + 1)) return found;
        }
    }
    return nullptr;
}

std::vector<xmlNode*> Descriptions(xmlNode* rdf) {
    std::vector<xmlNode*> out;
    for (xmlNode* n = rdf->children; n != nullptr; n = n->next) {
        if (IsRdf(n, "Description")) out.push_back(n);
    }
    return out;
}

PropertyName NameOf(const xmlNs* ns, const xmlChar* name) {
    return {ns != nullptr && ns->href != nullptr ? Text(ns->href) : "", Text(name)};
}

std::set<PropertyName> PropertiesSet(xmlNode* rdf) {
    std::set<PropertyName> names;
    for (xmlNode* d : Descriptions(rdf)) {
        for (xmlNode* n = d->children; n != nullptr; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) names.insert(NameOf(n->ns, n->name));
        }
    }
    return names;
}

// Removes the named properties, as elements or as attributes; true when the description is left
// with no property at all.
bool RemoveProperties(xmlNode* d, const std::set<PropertyName>& names) {
    bool empty = true;
    for (xmlNode* n = d->children; n != nullptr;) {
        xmlNode* next = n->next;
        if (n->type == XML_ELEMENT_NODE) {
            if (names.count(NameOf(n->ns, n->name)) != 0) {
                Xml().unlinkNode(n);
                Xml().freeNode(n);
            } else {
                empty = false;
            }
        }
        n = next;
    }
    for (xmlAttr* a = d->properties; a != nullptr;) {
        xmlAttr* next = a->next;
        const PropertyName name = NameOf(a->ns, a->name);
        if (names.count(name) != 0) {
            Xml().removeProp(a);
        } else if (name.first != kRdfNamespace) {
            empty = false;
        }
        a = next;
    }
    return empty;
}

}  // namespace

std::optional<std::string> MergeXMPPacket(std::string_view loaded, std::string_view fresh) {
    const XmlDoc target = Parse(loaded);
    const XmlDoc source = Parse(fresh);
    if (!target || !source) return std::nullopt;
    xmlNode* targetRoot = Xml().rootElement(target.get());
    xmlNode* targetRdf = FindRdf(targetRoot, 0);
    xmlNode* sourceRdf = FindRdf(Xml().rootElement(source.get()), 0);
    if (targetRdf == nullptr || sourceRdf == nullptr) return std::nullopt;

    const std::set<PropertyName> names = PropertiesSet(sourceRdf);
    for (xmlNode* d : Descriptions(targetRdf)) {
        if (RemoveProperties(d, names)) {
            Xml().unlinkNode(d);
            Xml().freeNode(d);
        }
    }
    for (xmlNode* d : Descriptions(sourceRdf)) {
        xmlNode* copy = Xml().docCopyNode(d, target.get(), 1);
        if (copy == nullptr || Xml().addChild(targetRdf, copy) == nullptr) {
            Xml().freeNode(copy);
            return std::nullopt;
        }
    }

    const std::unique_ptr<xmlBuffer, XmlBufferFree> buffer(Xml().bufferCreate());
    if (!buffer || Xml().nodeDump(buffer.get(), target.get(), targetRoot, 0, 0) < 0) return std::nullopt;
    const std::string_view xml(Text(Xml().bufferContent(buffer.get())), static_cast<size_t>(Xml().bufferLength(buffer.get())));
    // The packet wrapper of the save's own packet: its begin and end processing instructions.
    const size_t begin = fresh.find("?>");
    const size_t end = fresh.rfind("<?xpacket end");
    if (begin == std::string_view::npos || end == std::string_view::npos) return std::nullopt;
    std::string out(fresh.substr(0, begin + 2));
    out += '\r';
    out += xml;
    out += '\r';
    out += fresh.substr(end);
    return out;
}

}  // namespace halvora
