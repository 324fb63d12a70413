// The XObject, inline image and ExtGState operators: Do looks the name up among the pictures and
// form XObjects (and may split a form into the content), BI reads and decodes an inline image, gs
// selects the ExtGState record the following objects carry.
#include "pdf/content/xobject_operators.h"

#include "model/document_state.h"
#include "pdf/content/optional_content_visibility.h"
#include "foundation/utf.h"
#include "pdf/content/form_split_question.h"
#include "pdf/content/inline_image.h"
#include "pdf/content/inline_picture.h"
#include "pdf/content/interpreter.h"
#include "pdf/content/interpreter_errors.h"
#include "pdf/content/interpreter_state.h"
#include "pdf/content/text_operators.h"
#include "pdf/content/transparency_state.h"
#include "pdf/resources/ext_gstate_reader.h"
#include "pdf/content/resource_marking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace halvora {

namespace {

// Forms inside forms split into one content: deeper nesting and more spliced bytes than this are
// left as pictures, so that forms that place each other cannot grow the content without end.
constexpr size_t kMaxSplitDepth = 32;
constexpr int64_t kMaxSplitBytes = int64_t{256} << 20;

// 0-based index of the first picture known under the name on the page, or -1. A picture is known
// under the names its page uses and under the name it was included or renamed to. A page's names
// are all gathered in one pass over the pictures, on the run's first look-up.
int32_t FindPicture(TInterpState& st, const std::u16string& name) {
    auto& bilder = st.doc.pictures.bilder;
    auto& memo = st.lookups.pictures;
    auto& known = memo.For(bilder.count ? &bilder[0] : nullptr, bilder.count);
    if (!memo.complete) {
        for (uint32_t i = 0; i < bilder.count; ++i) {
            const TBild& b = bilder[i];
            for (const TPicPage& p : b.picpages) {
                if (p.page + 1 == st.thepage) known.try_emplace(p.name, static_cast<int32_t>(i));
            }
            if (b.toinclude || b.isrenamedfromXObject) known.try_emplace(b.toincludename, static_cast<int32_t>(i));
        }
        memo.complete = true;
    }
    const auto it = known.find(name);
    if (it == known.end()) return -1;
    st.doc.pictures.abild = &bilder[static_cast<uint32_t>(it->second)];
    return it->second;
}

bool OptionalContentShows(const DocumentState& doc, const TBild& b) {
    if (!b.ocposssetted) return true;
    if (b.ocprops.ocgs.count == 0 && b.ocprops.isocmd) return true;
    return GetVisibleFormProp(doc, &b.ocprops);
}

// m x n in the order of cm: the point goes through m first.
TMatrixx Multiply(const TMatrixx& m, const TMatrixx& n) {
    return {m[0] * n[0] + m[1] * n[2], m[0] * n[1] + m[1] * n[3], m[2] * n[0] + m[3] * n[2],
            m[2] * n[1] + m[3] * n[3], m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

}  // namespace

void SetPictureBox(ttext& t, const TMatrixx& m) {
    const std::array<float, 4> xs{0, m[0], m[2], m[0] + m[2]};
    const std::array<float, 4> ys{0, m[1], m[3], m[1] + m[3]};
    const auto [minx, maxx] = std::minmax_element(xs.begin(), xs.end());
    const auto [miny, maxy] = std::minmax_element(ys.begin(), ys.end());
    t.xp = m[4] + *minx;
    t.yp = m[5] + *miny;
    t.xw = *maxx - *minx;
    t.yh = *maxy - *miny;
}

void FillPictureRecord(TInterpState& st, ttext& t) {
    t.objtyp = kObjPicture;
    t.col1 = st.strokecolor;
    t.col2 = st.fillcolor;
    t.gstate = st.RecordState(true, true);
    RecordTransparency(st.doc, st.transparency, t);
    t.matrix0 = st.ctm;
    t.alpha = st.ctmangle;
    t.fsize = 12;
    t.hoch = 12;
    t.page = st.thepage;
}

namespace {

// Replaces the name, Do and the white space behind it by `bytes` between two CRs and lets the
// lexer read on from the name's position; false when the content would grow too long.
bool SpliceAtName(TInterpState& st, std::span<const uint8_t> bytes) {
    DocumentState& doc = st.doc;
    const int32_t namepos = st.window.pos(5);
    FileBuffer& fb = doc.fb;
    const int32_t rest = std::clamp(fb.fpos, namepos, st.slen);
    const int64_t inserted = static_cast<int64_t>(bytes.size()) + 2;
    const int64_t newlength = int64_t{namepos} + inserted + (st.slen - rest);
    if (newlength > FileBuffer::kMaxLength || st.splitbytes + inserted > kMaxSplitBytes) return false;
    st.splitbytes += inserted;

    std::vector<uint8_t> content;
    content.reserve(static_cast<size_t>(newlength));
    content.insert(content.end(), st.sbuf.begin(), st.sbuf.begin() + namepos);
    content.push_back('\r');
    content.insert(content.end(), bytes.begin(), bytes.end());
    content.push_back('\r');
    content.insert(content.end(), st.sbuf.begin() + rest, st.sbuf.begin() + st.slen);
    st.sbuf = std::move(content);
    st.slen = static_cast<int32_t>(newlength);
    fb.Point(st.sbuf.data(), st.slen, namepos);

    // The enclosing forms' spliced bytes moved with the new ones.
    const int32_t shift = static_cast<int32_t>(inserted - (rest - namepos));
    for (auto& frame : st.splitforms) frame.second += shift;

    if (st.thepage >= 1 && static_cast<uint32_t>(st.thepage) <= doc.pages.count)
        doc.pages[static_cast<uint32_t>(st.thepage - 1)].contentchanged = true;
    doc.interp.needloading = true;
    return true;
}

// Splices the form's content in place of its name and Do. A form that would enter itself (also
// through another resource dictionary naming the same object) is drawn by no reader there: its
// name and Do leave the content, since kept they would draw the form once more from the page.
bool SplitFormIntoContent(TInterpState& st, uint32_t index) {
    DocumentState& doc = st.doc;
    const int32_t namepos = st.window.pos(5);
    while (!st.splitforms.empty() && st.splitforms.back().second <= namepos) st.splitforms.pop_back();
    const TBild& placed = doc.pictures.bilder[index];
    for (const auto& frame : st.splitforms) {
        const TBild& open = doc.pictures.bilder[frame.first];
        if (frame.first == index || (placed.obj > 0 && open.obj == placed.obj && open.gen == placed.gen))
            return SpliceAtName(st, {});
    }
    if (st.splitforms.size() >= kMaxSplitDepth) return false;

    const TBild& b = doc.pictures.bilder[index];
    const size_t formlen = std::min<size_t>(b.formpoi.size(), static_cast<size_t>(std::max(b.formlen, 0)));
    std::vector<uint8_t> form(b.formpoi.begin(), b.formpoi.begin() + static_cast<std::ptrdiff_t>(formlen));
    int32_t length = static_cast<int32_t>(form.size());
    GleicheSaveundRestoreAus(doc, form, length);
    form.resize(static_cast<size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(form.size()))));
    // The form's resources now serve the page: the save must keep them.
    ActivateRessourcenForSaveing(doc, form.data(), static_cast<int32_t>(form.size()));

    if (!SpliceAtName(st, form)) return false;
    st.splitforms.emplace_back(index, namepos + static_cast<int32_t>(form.size()) + 2);
    return true;
}

// Whether the form was split into the content.
bool SplitWhenAsked(TInterpState& st, uint32_t index) {
    DocumentState& doc = st.doc;
    const TBild& b = doc.pictures.bilder[index];
    if (!b.isform || !doc.interp.picwasreadedin || st.iscommenttointerpret) return false;
    if (b.isgroupobject && !doc.interp.SplitGroupedXObjects) return false;
    AskForFormSplitting(doc);
    return SplitFormsNow(doc) && b.formlen > 0 && !b.formpoi.empty() && SplitFormIntoContent(st, index);
}

}  // namespace

void XObjectOperator(TInterpState& st) {
    DocumentState& doc = st.doc;
    const std::string& operand = st.window.slot(5);
    const std::u16string name = Latin1ToUtf16(operand);
    const int32_t index = FindPicture(st, name);
    if (index < 0) WriteErrorLine(st, doc.translation.LanguageMessage(169) + u" " + name);
    if (!st.visible) return;
    const TBild* b = index >= 0 ? &doc.pictures.bilder[static_cast<uint32_t>(index)] : nullptr;
    if (b && !OptionalContentShows(doc, *b)) return;

    const bool recorded = !b || b->isimage || b->isform;
    if (recorded) {
        ttext& t = st.AppendRecord();
        FillPictureRecord(st, t);
        t.textcommand = name;
        t.bildnr = index >= 0 ? index : -2;
        if (b) {
            t.imask = b->imagemask;
            t.inverted = b->invertccitt;
        }
        t.streampos = st.window.pos(5);
        t.streamend = st.window.pos(6) + 1;
        if (b && b->isform) {
            const TBox& box = b->bbox;
            SetPictureBox(t, Multiply({box[2] - box[0], 0, 0, box[1] - box[3], box[0], box[3]}, st.ctm));
        } else {
            SetPictureBox(t, st.ctm);
        }
    }
    // The name and Do are gone from a split content: the form's record keeps only the CR that
    // now stands at the name's position, so that no edit of it cuts into the spliced bytes.
    if (index >= 0 && SplitWhenAsked(st, static_cast<uint32_t>(index)) && recorded) {
        ttext& t = st.ltexte[st.ltexte.count - 1];
        t.streamend = t.streampos;
    }
}

void InlineImageOperator(TInterpState& st) {
    const int32_t bipos = st.window.pos(6);
    InlineImage img;
    ReadInlineImageDict(st, img);
    const int32_t end = ReadInlineImageData(st, img);
    if (st.doc.interp.nopictures) return;
    st.doc.pictures.abild = nullptr;
    // Decoded here for the messages and to know that there is a picture; the record keeps the
    // coded image, which is decoded again where the picture is used, or a JPEG's picture.
    InlineImage decoded = img;
    auto picture = std::make_shared<dib>();
    DecodeInlineImage(st, decoded, *picture);
    if (picture->poi == nullptr || !st.visible) return;
    ttext& t = st.AppendRecord();
    FillPictureRecord(st, t);
    t.bildnr = -1;
    t.imask = img.ImageMask;
    t.inverted = decoded.inversion;
    Rare(t).bilddi = InlineRecordPicture(std::move(img), std::move(picture));
    SetPictureBox(t, st.ctm);
    t.streampos = bipos;
    t.streamend = end;
}

namespace {

// The records name selects on the run's page: those listing the name for the page, or for any
// page when they are met inside forms and patterns or made by the editor. One pass over every
// record's page list answers every name of the page.
const std::vector<int32_t>* GStatesNamed(TInterpState& st, const std::u16string& name) {
    const auto& records = st.doc.GStates;
    bool filled = false;
    auto& named = st.lookups.gstates.For(records.count ? &records[0] : nullptr, records.count, filled);
    if (!filled) {
        int32_t number = 0;
        for (const TGStateRec& g : records) {
            ++number;
            for (const TPicPage& p : g.pages) {
                if (!(p.page + 1 == st.thepage || g.allpages || g.isnew)) continue;
                std::vector<int32_t>& numbers = named[p.name];
                if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
            }
        }
    }
    const auto found = named.find(name);
    return found == named.end() ? nullptr : &found->second;
}

}  // namespace

void ExtGStateOperator(TInterpState& st) {
    const std::u16string name = Latin1ToUtf16(st.window.slot(5));
    const std::vector<int32_t>* numbers = GStatesNamed(st, name);
    if (!numbers) {
        WriteErrorLine(st, st.doc.translation.LanguageMessage(170) + u" " + name);
        return;
    }
    // Every record the name selects is applied in list order: the entries a later one names win.
    for (const int32_t number : *numbers) {
        st.gstatenrcur = number;
        st.gstatenamecur = name;
        st.gsmatrix = st.ctm;
        ApplyGStateTransparency(st.doc, number, st.ctm, st.transparency);
        const auto font = st.lookups.gstates.FontOf(number, [&](int32_t n) { return ExtGStateFont(st.doc, n); });
        if (font) SelectFontObject(st, font->obj, font->gen, font->size);
        const GStateLineStyle& style =
            st.lookups.gstates.LineStyleOf(number, [&](int32_t n) { return ExtGStateLineStyle(st.doc, n); });
        if (style.width) st.linewidth = *style.width;
        if (style.cap) st.linecap = static_cast<uint8_t>(*style.cap & 0xFF);
        if (style.join) st.linejoin = static_cast<uint8_t>(*style.join & 0xFF);
        if (style.dashset) {
            st.dasharray = style.dash;
            st.dashphase = static_cast<int32_t>(std::lround(std::clamp(style.dashphase, -1e9f, 1e9f)));
        }
    }
}

}  // namespace halvora
