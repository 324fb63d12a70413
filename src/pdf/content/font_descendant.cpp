// Composite fonts: where the first descendant CIDFont dictionary is, what it says about widths,
// character collection and glyph mapping, and the code offset its ordering implies.
#include "model/document_state.h"
#include "pdf/content/font_detail_readers.h"
#include "pdf/content/font_reading.h"
#include "pdf/content/font_record.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"

namespace halvora {

namespace {

// /DescendantFonts n g R: the array is an object of its own; its first reference counts.
void ReadDescendantArrayObject(DocumentState& doc, TPDFFont& f, const TDirEntry& e) {
    // Moves the shared lexer to the array object and puts it back afterwards, whether or not a
    // reference was found. Font fields change only when both numbers parse.
    FileBuffer& fb = doc.fb;
    const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    if (!pos) return;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*pos);
    if (fb.ReadToken() == "[") {
        const std::string obj = fb.ReadToken();
        const std::string gen = fb.ReadToken();
        int32_t o = 0, g = 0;
        if (TokenToInt(obj, o) && TokenToInt(gen, g)) {
            f.descendantobj = o;
            f.descendantgen = g;
            f.cidfont = true;
        }
    }
    fb.SetLexPos(saved);
}

// Handles one entry of the CIDFont dictionary. For /CIDSystemInfo and a referenced /CIDToGIDMap
// only the position is noted here; ReadCIDSystemInfoOrderings later reads the former.
void ReadDescendantEntry(DocumentState& doc, TPDFFont& f, const TDirEntry& e) {
    const std::string& key = EntryToken(e, 0);
    if (key == "/DW" && e.tokens.size() >= 2) {
        TokenToInt(e.tokens[1], f.cidwidths->defaultwidth);
    } else if (key == "/W") {
        ReadCIDWidthArray(doc, f, e);
    } else if (key == "/CIDSystemInfo") {
        // An inline dictionary is found at the entry's value, a referenced one at its object's
        // position; both end up as one position, so the later reader need not tell them apart.
        if (!IsReferenceEntry(e)) {
            f.cidsysinfopos = e.valuepos;
            f.hascidsysinfo = true;
        } else if (const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2])) {
            f.cidsysinfopos = *pos;
            f.hascidsysinfo = true;
        }
    } else if (key == "/CIDToGIDMap") {
        if (EntryToken(e, 1) == "/Identity") {
            f.identity = true;
        } else if (IsReferenceEntry(e)) {
            if (const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2])) {
                f.cidtogidpos = *pos;
                f.hascidtogid = true;
            }
        }
    } else if (key == "/FontDescriptor") {
        ReadFontDescriptorRef(doc, f, e);
    }
}

// A generation of -1 means that descendantobj is a file position and not an object number, as
// ReadDescendantFontsRef sets it for an inline dictionary.
void ReadOneDescendant(DocumentState& doc, TPDFFont& f) {
    FileBuffer& fb = doc.fb;
    ParsedObjectStack& ps = doc.parse;
    if (f.descendantgen != -1) {
        const auto pos = ObjectPosition(doc, f.descendantobj, f.descendantgen);
        if (!pos) return;
        fb.SetLexPos(*pos);
    } else {
        // Written inline: the /DescendantFonts key and "[" stand before the dictionary.
        fb.SetLexPos(f.descendantobj);
        // Two tokens are skipped, the key and the bracket, so that the visit starts at the
        // dictionary itself.
        fb.ReadToken();
        fb.ReadToken();
    }
    if (!f.hascidwidths) {
        f.cidwidths = std::make_unique<TCIDWidths>();
        f.hascidwidths = true;
    }
    // Set before the visit so that a /DW entry can replace it; without one the default width stays
    // 1000.
    f.cidwidths->defaultwidth = 1000;
    VisitDictionaryEntries(ps, fb, [&](const TDirEntry& e) { ReadDescendantEntry(doc, f, e); });
}

}  // namespace

// Tells three forms apart: an inline dictionary in the array, a reference to an array object, and
// an array that holds a reference. For "[ 12 0 R ]" the tokens after the key are "[", "12", "0",
// "R", "]", so object 12 and generation 0 are taken. Any other form leaves cidfont unset, and
// ReadDescendantFont then passes the font over.
void ReadDescendantFontsRef(DocumentState& doc, TPDFFont& f, const TDirEntry& e) {
    const size_t count = e.tokens.size();
    if (count >= 3 && e.tokens[1] == "[" && e.tokens[2] == "<<") {
        f.descendantobj = e.keypos;
        f.descendantgen = -1;
        f.cidfont = true;
    } else if (IsReferenceEntry(e)) {
        ReadDescendantArrayObject(doc, f, e);
    } else if (count >= 6 && e.tokens[1] == "[" && e.tokens[4] == "R") {
        int32_t o = 0, g = 0;
        if (!TokenToInt(e.tokens[2], o) || !TokenToInt(e.tokens[3], g)) return;
        f.descendantobj = o;
        f.descendantgen = g;
        f.cidfont = true;
    }
}

// Needs the descendant's place and cidfont from ReadDescendantFontsRef, and must run before
// ReadCIDSystemInfoOrderings, which relies on the position found here.
void ReadDescendantFont(DocumentState& doc) {
    FontState& fs = doc.fontrecords;
    for (uint32_t i = 0; i < fs.fonts.count; ++i) {
        TPDFFont& f = *fs.fonts.GetObject(i);
        if (f.readdone || !f.cidfont) continue;
        ReportFontProgress(doc, i);
        ReadOneDescendant(doc, f);
    }
}

// Visits only fonts whose descendant gave a /CIDSystemInfo position, and looks at nothing but
// /Ordering.
void ReadCIDSystemInfoOrderings(DocumentState& doc) {
    FileBuffer& fb = doc.fb;
    ParsedObjectStack& ps = doc.parse;
    for (TPDFFont& f : doc.fontrecords.fonts) {
        if (f.readdone || !f.hascidsysinfo) continue;
        fb.SetLexPos(f.cidsysinfopos);
        VisitDictionaryEntries(ps, fb, [&](const TDirEntry& e) {
            if (e.tokens.size() != 2 || e.tokens[0] != "/Ordering") return;
            const std::string& v = e.tokens[1];
            // The parentheses are cut off, so (Japan1) is kept as Japan1; a value not written in
            // parentheses leaves cidordering as it was.
            if (v.size() >= 2 && v.front() == '(' && v.back() == ')') f.cidordering = v.substr(1, v.size() - 2);
            // The comparison is with the whole token, parentheses included, so (Japan1) gets no
            // offset while (Japan2) gets 32.
            if (v == "(GB1)" || v == "(CNS1)" || v == "(Japan2)" || v == "(Korea2)") f.cidcodeoffset = 32;
            // Sets the same flag as a /CIDToGIDMap of /Identity, so either entry is enough.
            if (v == "(Identity)") f.identity = true;
        });
    }
}

}  // namespace halvora
