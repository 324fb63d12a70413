// Reading one XObject's stream dictionary into its picture record: the keys of the dictionary,
// then the optional-content membership, the decode parameters and the JBIG2 globals it names.
#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/page_tree.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/optional_content_property_reader.h"
#include "pdf/resources/picture_decoding.h"
#include "pdf/resources/xobject_directory.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

namespace {

// Most filter names read from an array object.
constexpr int kMaxFilterTokens = 101;

// The entries of the dictionary at position p (after an object header or not); the lexer stands
// after the dictionary.
std::vector<TDirEntry> ParseEntriesAt(DocumentState& doc, int32_t p) {
    doc.fb.SetLexPos(p);
    return ParseDictionaryEntries(doc.parse, doc.fb);
}

bool EqualsIgnoringCase(const std::string& a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int32_t FilterCode(const std::string& name) {
    if (name == "/DCTDecode" || name == "/DCT") return kPicFilterDCT;
    if (name == "/FlateDecode" || name == "/Fl") return kPicFilterFlate;
    if (name == "/CCITTFaxDecode" || name == "/CCF") return kPicFilterCCITT;
    if (name == "/LZWDecode" || name == "/LZW") return kPicFilterLZW;
    if (name == "/RunLengthDecode" || name == "/RL") return kPicFilterRunLength;
    if (name == "/JPXDecode") return kPicFilterJPX;
    if (name == "/JBIG2Decode") return kPicFilterJBIG2;
    return kPicFilterNone;
}

void AddFilterName(TBild& b, const std::string& t) {
    if (t.size() < 2 || t[0] != '/') return;
    b.filters.push_back(t);
    b.filter = FilterCode(t);
}

bool IsDigits(const std::string& t) {
    return !t.empty() && t.size() < 11 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first token of object "obj gen", or "" when it cannot be found; the lexer position is kept.
std::string ReferencedName(DocumentState& doc, const std::string& obj, const std::string& gen) {
    const std::optional<int32_t> p = ObjectPosition(doc, obj, gen);
    if (!p) return {};
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*p);
    std::string t = fb.ReadToken();
    fb.SetLexPos(saved);
    return t;
}

void ReadFilters(DocumentState& doc, TBild& b, const TDirEntry& e) {
    if (b.filterssetted) return;
    b.filterssetted = true;
    b.filters.clear();
    if (!IsReferenceEntry(e)) {
        for (size_t i = 1; i < e.tokens.size(); ++i) {
            // An element of the array may itself be a reference to a name object.
            if (i + 2 < e.tokens.size() && e.tokens[i + 2] == "R" && IsDigits(e.tokens[i]) && IsDigits(e.tokens[i + 1])) {
                AddFilterName(b, ReferencedName(doc, e.tokens[i], e.tokens[i + 1]));
                i += 2;
                continue;
            }
            AddFilterName(b, e.tokens[i]);
        }
        return;
    }
    const std::optional<int32_t> p = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    if (!p) return;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*p);
    for (int n = 0; n < kMaxFilterTokens && fb.fpos <= fb.flen; ++n) {
        const std::string t = fb.ReadToken();
        if (t == "endobj") break;
        AddFilterName(b, t);
    }
    fb.SetLexPos(saved);
}

void ReadColorSpace(DocumentState& doc, TBild& b, const TDirEntry& e) {
    b.FarbMODE = 1;
    const std::string& v = EntryToken(e, 1);
    if (IsReferenceEntry(e)) {
        if (const auto p = ObjectPosition(doc, e.tokens[1], e.tokens[2])) {
            b.colorspacepos = *p;
            b.readcolorspace = true;
        }
    } else if (v == "[") {
        b.colorspacepos = e.valuepos;
        b.readcolorspace = true;
    } else if (const int32_t n = NamedPictureSpaceComponents(v)) {
        b.FarbMODE = n;
    } else if (v.size() > 1 && v[0] == '/' && v != "/Pattern") {
        b.unknowncolorspace = v;
    }
}

// A stencil mask, a soft mask or an optional-content value: where its object lies.
void ReadMaskReference(DocumentState& doc, TBild& b, const TDirEntry& e) {
    const std::optional<int32_t> p = EntryValuePosition(doc, e);
    if (!p) return;
    b.smaskpos = *p;
    if (IsReferenceEntry(e)) {
        TokenToInt(e.tokens[1], b.smaskobj);
        TokenToInt(e.tokens[2], b.smaskgen);
    }
    b.smasksetted = true;
}

void ReadColourKeyMask(TBild& b, const TDirEntry& e) {
    b.transmaskvalues = 0;
    for (size_t i = 2; i < e.tokens.size() && e.tokens[i] != "]"; ++i) {
        int32_t v = 0;
        if (b.transmaskvalues >= int32_t(b.transmask.size())) break;
        if (TokenToInt(e.tokens[i], v)) b.transmask[static_cast<size_t>(b.transmaskvalues++)] = v;
    }
    b.istransparent = true;
}

void ReadNumbers(const TDirEntry& e, float* out, size_t n, bool& ok) {
    ok = true;
    for (size_t i = 0; i < n; ++i) ok = ok && TokenToFloat(EntryToken(e, i + 2), out[i]);
}

void ReadEntry(DocumentState& doc, TBild& b, const TDirEntry& e) {
    // Views compare their lengths first: most keys then never reach a byte comparison.
    const std::string_view key = e.tokens[0];
    const std::string_view v = EntryToken(e, 1);
    if (key == "/Group") {
        b.isgroupobject = true;
    } else if (key == "/Subtype") {
        if (v == "/Image") b.isimage = true;
        if (v == "/Form") b.isform = true;
    } else if (key == "/BBox") {
        float box[4];
        bool ok = false;
        TPageBox stored;
        if (e.tokens.size() >= 7 && v == "[") {
            ReadNumbers(e, box, 4, ok);
        } else if (IsReferenceEntry(e) && ReadBoxValue(doc, e, stored)) {
            // Some writers share one box array object between the page and its forms.
            box[0] = stored.x1, box[1] = stored.y1, box[2] = stored.x2, box[3] = stored.y2;
            ok = true;
        }
        if (ok) b.bbox = {box[0], box[1], box[2], box[3]};
    } else if (key == "/Matrix") {
        if (e.tokens.size() >= 9 && v == "[") {
            float m[6];
            bool ok = false;
            ReadNumbers(e, m, 6, ok);
            b.matrix = ok ? TMatrixx{m[0], m[1], m[2], m[3], m[4], m[5]} : kIdentityMatrix;
        }
    } else if (key == "/Resources") {
        if (const auto p = EntryValuePosition(doc, e)) {
            b.frespos = *p;
            b.fressetted = true;
        }
    } else if (key == "/SMask") {
        ReadMaskReference(doc, b, e);
    } else if (key == "/Width") {
        if (const auto w = IntegerEntryValue(doc, e)) b.width = *w;
    } else if (key == "/Height") {
        if (const auto h = IntegerEntryValue(doc, e)) b.height = *h;
    } else if (key == "/Decode") {
        float d0 = 0, d1 = 0;
        if (v == "[" && TokenToFloat(EntryToken(e, 2), d0) && TokenToFloat(EntryToken(e, 3), d1) && d0 == 1 &&
            d1 == 0) {
            b.invertccitt = !b.invertccitt;
            b.decodeinvert = true;
        }
    } else if (key == "/Mask") {
        if (v == "[") {
            ReadColourKeyMask(b, e);
        } else if (IsReferenceEntry(e)) {
            ReadMaskReference(doc, b, e);
            b.smaskisnormalmask = b.smasksetted;
        }
    } else if (key == "/OC") {
        if (const auto p = EntryValuePosition(doc, e)) {
            b.ocpos = *p;
            if (IsReferenceEntry(e)) {
                TokenToInt(e.tokens[1], b.ocprops.obj);
                TokenToInt(e.tokens[2], b.ocprops.gen);
            }
            b.ocposssetted = true;
        }
    } else if (key == "/DecodeParms") {
        b.prebits = 8;
        b.precolumns = 1;
        b.precolors = 1;
        if (const auto p = EntryValuePosition(doc, e)) {
            b.decodeparamspos = *p;
            b.decodeparamsssetted = true;
        }
    } else if (key == "/BitsPerComponent") {
        if (!TokenToInt(v, b.bpp)) b.bpp = 8;
    } else if (key == "/ImageMask") {
        b.imagemask = EqualsIgnoringCase(EntryToken(e, 1), "true");
    } else if (key == "/ColorSpace") {
        ReadColorSpace(doc, b, e);
    } else if (key == "/Length") {
        if (const auto n = IntegerEntryValue(doc, e)) b.len = *n;
    } else if (key == "/Filter") {
        ReadFilters(doc, b, e);
    }
}

// /OC: the membership dictionary or group, read like a page's property.
void ReadOptionalContent(DocumentState& doc, TBild& b) {
    b.ocprops.ocgs.Clear();
    b.ocprops.pos = b.ocpos;
    const bool er = doc.parse.er;
    ReadOneProperty(doc, b.ocprops);
    doc.parse.er = er;
}

void ReadDecodeParms(DocumentState& doc, TBild& b) {
    for (const TDirEntry& e : ParseEntriesAt(doc, b.decodeparamspos)) {
        const std::string_view key = e.tokens[0];
        const std::string_view v = EntryToken(e, 1);
        const auto number = [&](int32_t& field, int32_t fallback) {
            if (!TokenToInt(v, field)) field = fallback;
        };
        if (key == "/Predictor") {
            number(b.predictor, 1);
        } else if (key == "/EarlyChange") {
            number(b.earlychange, 1);
        } else if (key == "/EncodedByteAlign") {
            b.EncodedByteAlign = v == "true";
        } else if (key == "/Columns") {
            number(b.precolumns, 1);
        } else if (key == "/Colors") {
            number(b.precolors, 1);
        } else if (key == "/BitsPerComponent") {
            number(b.prebits, 8);
        } else if (key == "/K") {
            number(b.CCITTkparam, 0);
        } else if (key == "/BlackIs1") {
            if (v == "true") b.invertccitt = !b.invertccitt;
        } else if (key == "/JBIG2Globals" && IsReferenceEntry(e)) {
            if (const auto p = ObjectPosition(doc, e.tokens[1], e.tokens[2])) {
                b.jbig2globalspos = *p;
                b.jbig2globalssetted = true;
            }
        }
    }
}

void ReadJbig2Globals(DocumentState& doc, TBild& b) {
    for (const TDirEntry& e : ParseEntriesAt(doc, b.jbig2globalspos)) {
        if (e.tokens[0] != "/Length") continue;
        if (const auto n = IntegerEntryValue(doc, e)) {
            b.jbig2globalslen = *n;
            b.jbig2globalslensetted = true;
        }
    }
    if (!b.jbig2globalslensetted) return;
    FileBuffer& fb = doc.fb;
    ParseEntriesAt(doc, b.jbig2globalspos);  // leaves the lexer after the dictionary
    if (fb.ReadToken() != "stream") return;
    const int64_t available = int64_t{fb.flen} - fb.fpos;
    if (b.jbig2globalslen < 0 || available < 0) {
        b.jbig2globalslensetted = false;
        return;
    }
    b.jbig2globalslen = static_cast<int32_t>(std::min<int64_t>(b.jbig2globalslen, available));
    b.jbig2globalsbuf.assign(fb.fi + fb.fpos, fb.fi + fb.fpos + b.jbig2globalslen);
}

}  // namespace

void ReadInPicInfoDir(DocumentState& doc, TBild& b) {
    FileBuffer& fb = doc.fb;
    b.isimage = true;
    // Position 0 stands for an object that was not found: there is nothing to read there.
    if (b.pos <= 0) return;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(b.pos);
    if (fb.ReadToken() != "obj") fb.SetLexPos(b.pos);
    const std::vector<TDirEntry> entries = ParseEntriesAt(doc, fb.GetLexPos());
    b.pos2 = fb.GetLexPos();
    for (const TDirEntry& e : entries) {
        if (!e.tokens.empty()) ReadEntry(doc, b, e);
    }
    // An image mask has one bit per sample, so its /BitsPerComponent may be left out.
    if (b.imagemask && b.bpp <= 0) b.bpp = 1;
    if (b.ocposssetted) ReadOptionalContent(doc, b);
    if (b.decodeparamsssetted && !b.interpreted) ReadDecodeParms(doc, b);
    if (b.jbig2globalssetted) ReadJbig2Globals(doc, b);
    fb.SetLexPos(saved);
}

void ReadInPicInfoDir(DocumentState& doc) {
    if (doc.pictures.abild) ReadInPicInfoDir(doc, *doc.pictures.abild);
}

}  // namespace halvora
