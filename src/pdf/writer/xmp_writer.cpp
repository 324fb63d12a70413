// The XMP packet of the save and its metadata stream. The control texts go in as UTF-8 with
// XML escaping, so a title holding "<" or "&" or any non-Latin character stays well-formed.
#include "pdf/writer/xmp_writer.h"

#include "annotations/stream_bytes.h"
#include "foundation/surrogates.h"
#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/object_lookup.h"
#include "pdf/writer/info_writer.h"
#include "pdf/file/pdf_string.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/xmp_merge.h"

#include <array>
#include <optional>
#include <vector>
#include <set>
#include <utility>

namespace halvora {

namespace {

constexpr char kPacketBegin[] = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\" ?>";

class PacketLines {
public:
    void Line(int blanks, std::string_view text) {
        if (!packet_.empty()) packet_ += '\r';
        packet_.append(static_cast<size_t>(blanks), ' ');
        packet_ += text;
    }
    std::string Take() { return std::move(packet_); }

private:
    std::string packet_;
};

void DescriptionStart(PacketLines& p, int blanks, std::initializer_list<std::string_view> namespaces) {
    p.Line(blanks, "<rdf:Description rdf:about=\"\"");
    size_t i = 0;
    for (const std::string_view ns : namespaces) {
        p.Line(12, std::string(ns) + (++i == namespaces.size() ? ">" : ""));
    }
}

void Alternative(PacketLines& p, std::string_view tag, std::string_view container, std::string_view li,
                 const std::string& value) {
    p.Line(9, "<" + std::string(tag) + ">");
    p.Line(12, "<" + std::string(container) + ">");
    p.Line(15, std::string(li) + value + "</rdf:li>");
    p.Line(12, "</" + std::string(container) + ">");
    p.Line(9, "</" + std::string(tag) + ">");
}

bool MetadataKeepsLoadedNumber(const DocumentState& doc) {
    return !doc.catalog.pagessetted || doc.catalog.metadatasetted;
}

// A catalog without metadata gets none where an information dictionary carries the document's
// properties, or where there are none to carry, except in a PDF/A file, which must have it.
// Without an information dictionary, typed properties reach the file only through the metadata.
bool MetadataLeftOut(const DocumentState& doc) {
    const CatalogState& c = doc.catalog;
    const DocumentInfoState& i = doc.info;
    const bool typed = !(i.title.empty() && i.author.empty() && i.subject.empty() && i.keywords.empty() &&
                         i.creator.empty());
    return c.pagessetted && !c.metadatasetted && c.metadatakeypos < 0 && !doc.saveinputs.createpdfa &&
           (doc.xref.infosetted || !typed);
}

using TextField = std::pair<std::string_view, const std::u16string*>;

// The six texts of the information page under their keys.
std::array<TextField, 6> TextFields(const DocumentInfoState& i) {
    return {{{"/Producer", &i.producer}, {"/Creator", &i.creator}, {"/Author", &i.author},
             {"/Title", &i.title}, {"/Subject", &i.subject}, {"/Keywords", &i.keywords}}};
}

// Whether one loaded entry of the information dictionary still has the value the page shows.
bool EntryUnchanged(const DocumentInfoState& i, const TDirEntry& e) {
    if (e.tokens.size() < 2) return true;
    const std::string& key = e.tokens[0];
    for (const auto& [name, field] : TextFields(i)) {
        if (key == name) return InterPretString(e.tokens[1]) == *field;
    }
    if (key == "/CreationDate" || key == "/ModDate") {
        const bool creation = key == "/CreationDate";
        const TInfoDateTime v = ParseInfoDate(e.tokens[1]);
        if (v.hasdate && !(v.date == (creation ? i.creationdate : i.moddate))) return false;
        if (v.hastime && !(v.time == (creation ? i.creationtime : i.modtime))) return false;
    }
    return true;
}

// The decoded packet of the loaded metadata stream; nothing where it cannot be read.
std::optional<std::string> LoadedPacket(DocumentState& doc) {
    const CatalogState& c = doc.catalog;
    if (!c.metadatasetted || c.metadataobj <= 0 || c.metadataobj >= doc.xref.aobs()) return std::nullopt;
    const std::optional<int32_t> at = ObjectPosition(doc, c.metadataobj, c.metadatagen);
    if (!at) return std::nullopt;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*at);
    std::optional<std::string> packet;
    std::vector<std::string> filters;
    std::optional<int32_t> length;
    ParsedObjectStack ps;
    for (const TDirEntry& e : ParseDictionaryEntries(ps, fb)) {
        if (e.tokens.empty()) continue;
        if (e.tokens[0] == "/Filter") {
            filters = EntryFilterNames(doc, e);
        } else if (e.tokens[0] == "/Length") {
            length = IntegerEntryValue(doc, e);
        }
    }
    if (length && *length >= 0 && fb.ReadToken() == "stream") {
        std::vector<uint8_t> bytes = TakeStreamBytes(fb, *length);
        if (ApplyStreamFilters(bytes, filters).status == FilterChainStatus::Decoded) {
            packet.emplace(bytes.begin(), bytes.end());
        }
    }
    fb.SetLexPos(saved);
    return packet;
}

}  // namespace

bool LoadedMetadataKept(const DocumentState& doc) {
    const CatalogState& c = doc.catalog;
    if (!c.pagessetted || !c.metadatasetted || doc.saveinputs.createpdfa || !doc.xref.infosetted) return false;
    if (c.metadataobj <= 0 || c.metadataobj >= doc.xref.aobs()) return false;
    const DocumentInfoState& i = doc.info;
    std::set<std::string, std::less<>> given;
    for (const TDirEntry& e : i.infodir) {
        if (!EntryUnchanged(i, e)) return false;
        if (!e.tokens.empty()) given.insert(e.tokens[0]);
    }
    // A text the dictionary did not give must still be empty.
    for (const auto& [name, field] : TextFields(i)) {
        if (!field->empty() && given.find(name) == given.end()) return false;
    }
    return true;
}

std::string XMLEscapedUtf8(std::u16string_view text) {
    std::u16string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x20 && c != 9 && c != 10 && c != 13) continue;
        if (c == 0xFFFE || c == 0xFFFF) continue;
        if (IsHighSurrogate(c)) {
            if (StartsSurrogatePair(text, i)) {
                kept += c;
                kept += text[++i];
            }
            continue;
        }
        if (IsLowSurrogate(c)) continue;
        kept += c;
    }
    std::string out;
    for (const char ch : ToUtf8(kept)) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += ch; break;
        }
    }
    return out;
}

std::string BuildXMPPacket(const DocumentInfoState& info, int32_t bias, bool createpdfa) {
    PacketLines p;
    p.Line(0, kPacketBegin);
    p.Line(0, "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"3.1-702\">");
    p.Line(3, "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">");
    DescriptionStart(p, 6, {"xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"",
                            "xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\""});
    p.Line(9, "<xmp:CreatorTool>" + XMLEscapedUtf8(info.creator) + "</xmp:CreatorTool>");
    const int32_t creationbias = DateBias(info, "/CreationDate", info.creationdate, info.creationtime, bias);
    const int32_t modbias = DateBias(info, "/ModDate", info.moddate, info.modtime, bias);
    p.Line(9, "<xmp:CreateDate>" + XMPDateText(info.creationdate, info.creationtime, creationbias) + "</xmp:CreateDate>");
    p.Line(9, "<xmp:ModifyDate>" + XMPDateText(info.moddate, info.modtime, modbias) + "</xmp:ModifyDate>");
    p.Line(6, "</rdf:Description>");
    DescriptionStart(p, 9, {"xmlns:dc=\"http://purl.org/dc/elements/1.1/\""});
    p.Line(9, "<dc:format>application/pdf</dc:format>");
    Alternative(p, "dc:title", "rdf:Alt", "<rdf:li xml:lang=\"x-default\">", XMLEscapedUtf8(info.title));
    Alternative(p, "dc:description", "rdf:Alt", "<rdf:li xml:lang=\"x-default\">", XMLEscapedUtf8(info.subject));
    Alternative(p, "dc:creator", "rdf:Seq", "<rdf:li>", XMLEscapedUtf8(info.author));
    Alternative(p, "dc:subject", "rdf:Bag", "<rdf:li>", XMLEscapedUtf8(info.keywords));
    p.Line(6, "</rdf:Description>");
    DescriptionStart(p, 6, {"xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\""});
    p.Line(9, "<pdf:Producer>" + XMLEscapedUtf8(info.producer) + "</pdf:Producer>");
    p.Line(9, "<pdf:Keywords>" + XMLEscapedUtf8(info.keywords) + "</pdf:Keywords>");
    p.Line(6, "</rdf:Description>");
    if (createpdfa) {
        DescriptionStart(p, 6, {"xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\""});
        p.Line(9, "<pdfaid:part>1</pdfaid:part>");
        p.Line(9, "<pdfaid:conformance>B</pdfaid:conformance>");
        p.Line(6, "</rdf:Description>");
    }
    p.Line(3, "</rdf:RDF>");
    p.Line(0, "</x:xmpmeta>");
    p.Line(0, "<?xpacket end=\"w\"?>");
    return p.Take();
}

void ReserveMetadataEntry(DocumentState& doc, SaveInProgress& save) {
    DocumentLevelSaveNumbers& n = doc.savenumbers;
    if (MetadataLeftOut(doc)) {
        n.metadataobj = n.metadatagen = 0;
        return;
    }
    if (MetadataKeepsLoadedNumber(doc)) {
        n.metadataobj = doc.catalog.metadataobj;
        n.metadatagen = doc.catalog.metadatagen;
        return;
    }
    n.metadataobj = save.Reserve();
    n.metadatagen = 0;
    save.metadataentry = "/Metadata " + std::to_string(n.metadataobj) + " 0 R\r\n";
}

void WriteXMPMetadata(DocumentState& doc, SaveInProgress& save) {
    const DocumentLevelSaveNumbers& n = doc.savenumbers;
    if (MetadataLeftOut(doc) || LoadedMetadataKept(doc)) return;
    if (MetadataKeepsLoadedNumber(doc)) {
        // Nothing to replace without a loaded stream; a number outside the loaded table would
        // be written over a number this save gives another object.
        if (!doc.catalog.metadatasetted || n.metadataobj <= 0 || n.metadataobj >= doc.xref.aobs()) return;
        save.OpenObjectAs(n.metadataobj, n.metadatagen);
    } else {
        save.OpenObject();
    }
    std::string packet = BuildXMPPacket(doc.info, doc.program.timezone.Bias, doc.saveinputs.createpdfa);
    // A changed property goes into the file's own packet: what only the packet held is kept. A
    // PDF/A save states its own conformance in a packet of its own.
    if (!doc.saveinputs.createpdfa) {
        if (const std::optional<std::string> loaded = LoadedPacket(doc)) {
            if (std::optional<std::string> merged = MergeXMPPacket(*loaded, packet)) packet = std::move(*merged);
        }
    }
    save.WritePDFLine("<</Type /Metadata");
    save.WritePDFLine("/Subtype /XML /Length " + std::to_string(packet.size()) + ">>");
    save.WritePDFLineLF("stream");
    save.Write(packet);
    save.WritePDFLine("");
    save.WritePDFLine("endstream");
    save.WritePDFLine("endobj");
}

}  // namespace halvora
