// The embedded-file and document-script readers: the keys of the tree's root, the object each
// key names, and the stream (or script string) that object leads to, decoded.
#include "pdf/file/name_tree.h"

#include "model/document_state.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/xref_table.h"

#include <algorithm>
#include <cstdint>

namespace halvora {

namespace {

// The keys of the root's /Names arrays become the list's entries.
void ReadRootKeys(DocumentState& doc, int32_t rootpos, TDynaArray<TNamedStream>& list) {
    FileBuffer& fb = doc.fb;
    ParsedObjectStack& ps = doc.parse;
    fb.SetLexPos(rootpos);
    VisitDictionaryEntries(ps, fb, [&](const TDirEntry& e) {
        if (EntryToken(e, 0) != "/Names" || e.tokens.size() < 3) return;
        for (const TNameTreeKey& k : ScanNamesArray(e.tokens)) {
            TNamedStream* s = list.Add();
            // Hex keys are decoded like literal ones, so a name written <FEFF...> reads as text.
            s->name = InterPretString(k.key);
            s->specobj = k.obj;
            s->specgen = k.gen;
        }
    });
}

// Parses the dictionary of the object obj gen; false when it is not found.
bool ParseObjectDictionary(DocumentState& doc, int32_t obj, int32_t gen) {
    const auto pos = ObjectPosition(doc, obj, gen);
    if (!pos) return false;
    doc.fb.SetLexPos(*pos);
    doc.parse.ParseDictionary(doc.fb);
    return true;
}

// An embedded file's stream: the /F reference inside the last direct /EF dictionary.
void FindEmbeddedFileStream(DocumentState& doc, TNamedStream& s) {
    ParsedObjectStack& ps = doc.parse;
    if (!ParseObjectDictionary(doc, s.specobj, s.specgen)) return;
    std::optional<int32_t> efpos;
    for (const TDirEntry& e : ps.dirs) {
        if (EntryToken(e, 0) == "/EF" && e.tokens.size() >= 2 && e.tokens[1] == "<<") efpos = e.valuepos;
    }
    ps.FreeParsedObject();
    if (!efpos) return;
    doc.fb.SetLexPos(*efpos);
    VisitDictionaryEntries(ps, doc.fb, [&](const TDirEntry& e) {
        if (EntryToken(e, 0) != "/F" || !IsReferenceEntry(e)) return;
        int32_t obj = 0, gen = 0;
        if (!TokenToInt(e.tokens[1], obj) || !TokenToInt(e.tokens[2], gen)) return;
        s.streamobj = obj;
        s.streamgen = gen;
        s.hasstream = true;
    });
}

// The script text of a string /JS as zero-terminated little-endian UTF-16.
void StoreScriptText(TNamedStream& s, const std::string& token) {
    const std::u16string text = konvertSlash(UnwrapLiteralString(token));
    if (text.size() > (size_t{INT32_MAX} - 2) / 2) return;  // datalen must fit its 32 bits
    s.data.assign(text.size() * 2 + 2, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        s.data[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        s.data[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    s.datalen = static_cast<int32_t>(s.data.size());
    s.loaded = true;
}

// A script action's /JS: a stream reference, or the script itself as a string.
void FindScript(DocumentState& doc, TNamedStream& s) {
    ParsedObjectStack& ps = doc.parse;
    if (!ParseObjectDictionary(doc, s.specobj, s.specgen)) return;
    for (const TDirEntry& e : ps.dirs) {
        if (EntryToken(e, 0) != "/JS") continue;
        if (IsReferenceEntry(e)) {
            int32_t obj = 0, gen = 0;
            if (!TokenToInt(e.tokens[1], obj) || !TokenToInt(e.tokens[2], gen)) continue;
            s.streamobj = obj;
            s.streamgen = gen;
            s.hasstream = true;
        } else if (e.tokens.size() >= 2) {
            StoreScriptText(s, e.tokens[1]);
        }
    }
    ps.FreeParsedObject();
}

// A /Filter value that is an array object of its own.
void ReadFilterObject(DocumentState& doc, const TDirEntry& e, std::vector<std::string>& filters) {
    for (std::string& name : ReferencedFilterNames(doc, e)) filters.push_back(std::move(name));
}

void ReadStreamDictionaryEntry(DocumentState& doc, TNamedStream& s, const TDirEntry& e) {
    const std::string& key = EntryToken(e, 0);
    if (key == "/Filter" && e.tokens.size() >= 2) {
        if (!s.hasfilters) s.filters.clear();
        s.hasfilters = true;
        if (IsReferenceEntry(e)) {
            ReadFilterObject(doc, e, s.filters);
        } else {
            for (std::string& name : FilterNamesFromEntry(e.tokens)) s.filters.push_back(std::move(name));
        }
    } else if (key == "/Length") {
        if (const std::optional<int32_t> length = IntegerEntryValue(doc, e)) {
            s.len = *length;
            s.lengthknown = true;
        }
    }
}

// Reads the stream's bytes and undoes its filters. Lengths are checked against the bytes there.
void LoadNamedStream(DocumentState& doc, TNamedStream& s) {
    FileBuffer& fb = doc.fb;
    ParsedObjectStack& ps = doc.parse;
    if (!ParseObjectDictionary(doc, s.streamobj, s.streamgen)) return;
    s.hasfilters = false;
    for (const TDirEntry& e : ps.dirs) ReadStreamDictionaryEntry(doc, s, e);
    ps.FreeParsedObject();
    if (!s.lengthknown || s.len < 0) return;
    if (fb.ReadToken() != "stream") return;

    const int64_t available = std::max<int64_t>(0, int64_t(fb.flen) - fb.GetLexPos());
    std::vector<uint8_t> sbuf(static_cast<size_t>(std::min<int64_t>(s.len, available)));
    if (!sbuf.empty()) fb.ReadLexBytes(sbuf.data(), static_cast<int32_t>(sbuf.size()));

    if (s.len > 0 && s.hasfilters) {
        const FilterChainResult r = ApplyStreamFilters(sbuf, s.filters);
        s.filters.clear();
        if (r.status == FilterChainStatus::Unsupported) {
            doc.services().progress.status(UnsupportedFilterLine(doc.translation.LanguageMessage(10), r.filter,
                                                                 doc.translation.LanguageMessage(19)));
            return;
        }
        if (r.status != FilterChainStatus::Decoded) return;
    }
    s.data = std::move(sbuf);
    s.datalen = static_cast<int32_t>(s.data.size());
    s.loaded = true;
}

void LoadStreams(DocumentState& doc, TDynaArray<TNamedStream>& list, uint32_t first) {
    for (uint32_t i = first; i < list.count; ++i) {
        if (list[i].hasstream) LoadNamedStream(doc, list[i]);
    }
}

}  // namespace

void ReadEmbeddedFiles(DocumentState& doc) {
    TDynaArray<TNamedStream>& list = doc.nametrees.EmbeddedFiles;
    const uint32_t first = list.count;
    ReadRootKeys(doc, doc.catalog.embsettedpos, list);
    for (uint32_t i = first; i < list.count; ++i) FindEmbeddedFileStream(doc, list[i]);
    LoadStreams(doc, list, first);
}

void ReadDocumentScripts(DocumentState& doc) {
    TDynaArray<TNamedStream>& list = doc.nametrees.java;
    const uint32_t first = list.count;
    ReadRootKeys(doc, doc.catalog.javasettedpos, list);
    for (uint32_t i = first; i < list.count; ++i) FindScript(doc, list[i]);
    LoadStreams(doc, list, first);
}

}  // namespace halvora
