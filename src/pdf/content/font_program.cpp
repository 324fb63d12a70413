// Reading the embedded streams of font records and opening the font programs as faces.
#include "pdf/content/font_program.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/font_detail_readers.h"
#include "pdf/content/font_face.h"
#include "pdf/content/font_reading.h"
#include "pdf/content/font_record.h"
#include "pdf/content/type3_glyph.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/xobject_directory.h"

#include <algorithm>
#include <string>

namespace halvora {

namespace {

void ReadStreamEntry(DocumentState& doc, const TDirEntry& e, TEmbeddedStreamInfo& info, TEmbeddedStream& out,
                     bool wantsubtype) {
    const std::string& key = EntryToken(e, 0);
    if (key == "/Filter" && e.tokens.size() >= 2) {
        info.hasfilters = true;
        auto names = EntryFilterNames(doc, e);
        for (std::string& n : names) info.filters.push_back(std::move(n));
    } else if (key == "/Length") {
        if (const std::optional<int32_t> length = IntegerEntryValue(doc, e)) {
            info.length = *length;
            info.lengthknown = true;
        }
    } else if (key == "/Subtype" && wantsubtype) {
        out.subtype = FontProgramSubtype(EntryToken(e, 1));
    }
}

void ReportUnsupported(DocumentState& doc, const std::string& filter, int32_t fontnumber) {
    Translation& t = doc.translation;
    const std::u16string reason = t.LanguageMessage(14) + Latin1ToUtf16(std::to_string(fontnumber));
    doc.services().progress.status(UnsupportedFilterLine(t.LanguageMessage(10), filter, reason));
}

}  // namespace

int32_t FontProgramSubtype(const std::string& value) {
    if (value == "/Type1C" || value == "/Type1" || value == "/MMType1") return 1;
    if (value == "/Type3") return 3;
    if (value == "/TrueType") return 2;
    if (value == "/Type0") return 4;
    return 0;
}

TEmbeddedStream ReadEmbeddedStream(DocumentState& doc, TEmbeddedStreamInfo& info, int32_t fontnumber,
                                   bool wantsubtype) {
    FileBuffer& fb = doc.fb;
    TEmbeddedStream out;
    VisitDictionaryEntries(doc.parse, fb, [&](const TDirEntry& e) { ReadStreamEntry(doc, e, info, out, wantsubtype); });
    if (!info.lengthknown) return out;
    if (fb.ReadToken() != "stream") {
        out.status = EmbeddedStreamStatus::NoStream;
        return out;
    }
    const int64_t available = std::max<int64_t>(0, int64_t{fb.flen} - fb.GetLexPos());
    out.bytes.resize(static_cast<size_t>(std::clamp<int64_t>(info.length, 0, available)));
    if (!out.bytes.empty()) fb.ReadLexBytes(out.bytes.data(), static_cast<int32_t>(out.bytes.size()));
    out.status = EmbeddedStreamStatus::Read;
    if (!out.bytes.empty() && info.hasfilters) {
        const FilterChainResult r = ApplyStreamFilters(out.bytes, info.filters);
        if (r.status != FilterChainStatus::Decoded) {
            if (r.status == FilterChainStatus::Unsupported) ReportUnsupported(doc, r.filter, fontnumber);
            out.bytes.clear();
            out.status = EmbeddedStreamStatus::FilterStopped;
        }
    }
    info.filters.clear();
    return out;
}

void LoadCIDSet(DocumentState& doc, TPDFFont& f, int32_t fontnumber) {
    if (f.cidsetobj < 1 || !findobjstart(doc, f.cidsetobj, f.cidsetgen)) {
        doc.parse.er = true;
        return;
    }
    TEmbeddedStreamInfo info;
    TEmbeddedStream s = ReadEmbeddedStream(doc, info, fontnumber);
    f.cidsethasfilters = info.hasfilters;
    f.cidsetlengthknown = info.lengthknown;
    f.cidsetlen = info.length;
    if (s.status == EmbeddedStreamStatus::NoLength) doc.parse.er = true;
    if (s.status != EmbeddedStreamStatus::Read || s.bytes.empty()) return;
    f.cidsetlen = static_cast<int32_t>(s.bytes.size());
    f.cidsetdata = std::move(s.bytes);
    f.cidsetloaded = true;
}

void LoadFontProgram(DocumentState& doc, TPDFFont& f, int32_t fontnumber) {
    if (f.fontfileobj < 1 || !findobjstart(doc, f.fontfileobj, f.fontfilegen)) return;
    TEmbeddedStreamInfo info;
    TEmbeddedStream s = ReadEmbeddedStream(doc, info, fontnumber, true);
    f.fontfilehasfilters = info.hasfilters;
    f.fontfilelengthknown = info.lengthknown;
    f.fontfilelength = info.length;
    if (s.subtype != 0) f.fontsubtype = s.subtype;
    if (s.status == EmbeddedStreamStatus::NoLength || s.status == EmbeddedStreamStatus::NoStream) {
        doc.parse.er = true;
        return;
    }
    if (s.status != EmbeddedStreamStatus::Read || s.bytes.empty()) return;
    // The face reads the program in place: it goes into the record first and is never replaced
    // while the face is open.
    f.ftface.reset();
    f.fontdata = std::move(s.bytes);
    f.fontdatalen = static_cast<int32_t>(f.fontdata.size());
    LoadFontFaceNow(doc, f, f.fontdata.data(), f.fontdata.size());
}

void LoadCIDToGIDMap(DocumentState& doc, TPDFFont& f, int32_t fontnumber) {
    doc.fb.SetLexPos(f.cidtogidpos);
    TEmbeddedStreamInfo info;
    TEmbeddedStream s = ReadEmbeddedStream(doc, info, fontnumber);
    f.cidtogidhasfilters = info.hasfilters;
    f.cidtogidlengthknown = info.lengthknown;
    f.cidtogidlen = info.length;
    if (s.status != EmbeddedStreamStatus::Read || s.bytes.empty()) return;
    f.cidtogidlen = static_cast<int32_t>(s.bytes.size());
    f.cidtogiddata = std::move(s.bytes);
    f.cidtogidloaded = true;
}

void LoadEmbeddedFontData(DocumentState& doc) {
    FontState& fs = doc.fontrecords;
    bool merged = false;
    for (uint32_t i = 0; i < fs.fonts.count; ++i) {
        TPDFFont& f = *fs.fonts.GetObject(i);
        if (f.readdone) continue;
        const auto number = static_cast<int32_t>(i + 1);
        if (f.hascidset) LoadCIDSet(doc, f, number);
        if (f.hasfontfile) {
            LoadFontProgram(doc, f, number);
        } else if (f.hascharprocs && fs.ReadType3Check) {
            merged = ReadType3GlyphProcs(doc, f, number) || merged;
        }
    }
    // The pictures the glyph procedures draw are read like those of forms.
    if (merged) ReadPicturesAndSoftMasks(doc);
}

void ReadCIDToGIDMapStream(DocumentState& doc) {
    FontState& fs = doc.fontrecords;
    for (uint32_t i = 0; i < fs.fonts.count; ++i) {
        TPDFFont& f = *fs.fonts.GetObject(i);
        if (f.readdone || !f.hascidtogid) continue;
        ReportFontProgress(doc, i);
        LoadCIDToGIDMap(doc, f, static_cast<int32_t>(i + 1));
    }
}

}  // namespace halvora
