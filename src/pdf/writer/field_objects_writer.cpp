// Widgets and parent fields written from their records.
#include "pdf/writer/field_objects_writer.h"

#include "annotations/annotation_reading.h"
#include "annotations/appearance_choice.h"
#include "annotations/appearance_text.h"
#include "annotations/mk_colours.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/pdf_string.h"
#include "pdf/writer/annotation_lines.h"
#include "pdf/writer/annotation_save_state.h"
#include "pdf/writer/pdf_string_encoders.h"
#include "pdf/writer/save_in_progress.h"

namespace halvora {

namespace {

std::string Ref(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

std::u16string Literal(std::u16string_view text) { return u"(" + EncodePDFStringUTF16OctalW(text) + u")"; }

std::string KidsText(const TComment& c, const char* close) {
    std::string s = "/Kids [ ";
    for (const TComKid& k : ListsOf(c).ckids) s += Ref(k.obj, k.gen) + " ";
    return s + close;
}

bool IsCheckOrRadio(int32_t btn) { return btn == kCheckBox || btn == kRadioButton || btn == kRadioNoToggleOff; }

// A colour of /MK: as the file wrote it while it is the colour read, else the record's RGB.
std::u16string MkColourEntry(const DocumentState& doc, const char* key, uint32_t colour, const std::u16string& loaded) {
    if (!loaded.empty() && MkColourOf(doc, loaded) == colour) return FromUtf8(key) + u" " + loaded;
    return FromUtf8(ColourEntry(key, colour));
}

// The /MK line: caption (escaped), rotation, colours and the entries the record keeps whole.
std::u16string MkLine(const DocumentState& doc, const TComment& c, int32_t btn) {
    std::u16string s = u"/MK << ";
    if (!c.texts->ca.empty()) {
        s += u"/CA(" + EscapeLiteralW(c.texts->ca) + u")";
    } else if (IsCheckOrRadio(btn)) {
        s += doc.viewoptions.crossincheckboxes ? u"/CA(5)" : u"/CA(4)";
    }
    s += u"/R " + FromUtf8(std::to_string(c.rotate)) + u" ";
    const LoadedMkColours loaded = SplitLoadedMkColours(c.texts->mkrest);
    if (c.bccolorsetted) s += u" " + MkColourEntry(doc, "/BC", c.bccolor, loaded.bc) + u" ";
    if (c.bgcolorsetted) s += u" " + MkColourEntry(doc, "/BG", c.bgcolor, loaded.bg) + u" ";
    return s + loaded.rest + u">>";
}

}  // namespace

std::u16string FieldNameLine(DocumentState& doc, const CommentLocator& locator, SaveInProgress& save, CommentPos at) {
    const TComment& c = CommentAt(doc, at);
    if (!c.captionsetted) return {};
    const int32_t btn = AnnotationSaveStateOf(doc, save).ButtonKind(at);
    if ((btn == kRadioButton || btn == kRadioNoToggleOff) && c.parentsetted && c.kind == kAnnotWidget) {
        // A radio kid is named by its group. One the file named apart from its group (a field of
        // its own under the group) keeps that name: leaving it out would rename the field. A kid
        // repeating its group's name is only a widget of the group.
        const std::optional<CommentPos> group = locator.Parent(c);
        const bool ownname = c.readed && group && CommentAt(doc, *group).captionsetted &&
                             CommentAt(doc, *group).caption != c.caption;
        if (!ownname) {
            save.writtenfieldnames.insert(u"");
            return {};
        }
    }
    std::u16string shortname = c.caption.empty() ? u"Formfield" : c.caption;
    std::u16string fullname = getCompleteCommentCaption(doc, locator, at);
    if (fullname.empty()) fullname = u"Formfield";
    std::u16string shortcandidate = shortname, fullcandidate = fullname;
    for (int32_t k = 1; save.writtenfieldnames.count(fullcandidate); ++k) {
        const std::u16string suffix = FromUtf8(std::to_string(k));
        shortcandidate = shortname + suffix;
        fullcandidate = fullname + suffix;
    }
    save.writtenfieldnames.insert(fullcandidate);
    return u"/T " + Literal(shortcandidate);
}

std::u16string FieldValueLine(DocumentState& doc, const CommentLocator& locator, CommentPos at, bool multiline) {
    const TComment& c = CommentAt(doc, at);
    if (!c.textsetted) return {};
    if (c.texts->formtype == u"/Btn" && !(c.ffflags & (kFfPushButton | kFfCombo))) return {};
    // A password is never stored.
    if (c.ffflags & kFfPassword) return {};
    if (!c.texts->vraw.empty() && c.text == c.texts->vrawshown) return u"/V " + c.texts->vraw;
    // A multi-line value keeps its line ends as the user and the file gave them.
    std::u16string v = InheritedValue(doc, locator, at).value_or(c.text);
    if (!multiline) v = GetFirstLine(v);
    return u"/V " + Literal(v);
}

void WriteFieldParent(DocumentState& doc, const CommentLocator& locator, SaveInProgress& save, CommentPos at) {
    TComment& c = CommentAt(doc, at);
    save.OpenObjectAs(c.comobj, c.comgen);
    save.WritePDFLine("<<");
    save.WritePDFLine(FieldNameLine(doc, locator, save, at));
    if (c.texts->formtype == u"/Btn" && !(c.ffflags & kFfPushButton)) {
        // A group of check boxes or radio buttons carries its value once: the checked kid's state.
        // A nameless node inside the group leaves it to the named field above.
        if (c.captionsetted || !c.parentsetted) save.WritePDFLine(u"/V " + AnnotationSaveStateOf(doc, save).GroupValue(at));
    } else {
        save.WritePDFLine(FieldValueLine(doc, locator, at, true));
    }
    save.WritePDFLine(c.dirwokids);
    if (ListsOf(c).ckids.count > 0) save.WritePDFLine(KidsText(c, "]"));
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
}

void WriteWidgetAnnot(DocumentState& doc, const CommentLocator& locator, SaveInProgress& save, CommentPos at, float top) {
    TComment& c = CommentAt(doc, at);
    const int32_t btn = AnnotationSaveStateOf(doc, save).ButtonKind(at);
    save.WritePDFLine("/Subtype /Widget");
    WriteTextLine(save, c.dest);
    save.WritePDFLine(MkLine(doc, c, btn));
    if (!c.texts->dastring.empty()) save.WritePDFLine(c.texts->dastring);
    if (!c.texts->drstring.empty()) save.WritePDFLine(c.texts->drstring);
    save.WritePDFLine(InteriorColourLine(c));
    save.WritePDFLine(BorderStyleLine(c));
    save.WritePDFLine(RecordRect(c, top));
    save.WritePDFLine(FieldNameLine(doc, locator, save, at));
    // A field without appearance streams gets no empty /AP: readers draw such a field themselves,
    // an empty dictionary they draw as nothing.
    if (c.apps.count > 0) save.WritePDFLine(AppearanceLine(c));
    if (c.oh != 0) save.WritePDFLine("/OH " + std::to_string(c.oh));
    // A left alignment the loaded dictionary names is kept: without it the field would take the
    // alignment of its parent or of the form.
    if (c.quadding != 0 || LoadedDictionaryHas(doc, c, "/Q")) save.WritePDFLine("/Q " + std::to_string(c.quadding));
    WriteTextLine(save, c.action);
    for (const std::u16string* t : {&c.texts->aactions, &c.texts->le, &c.texts->it}) WriteTextLine(save, *t);
    if (c.ll != 0) save.WritePDFLine("/LL " + AnnotNumber(c.ll));
    if (c.llo != 0) save.WritePDFLine("/LLO " + AnnotNumber(c.llo));
    if (c.lle != 0) save.WritePDFLine("/LLE " + AnnotNumber(c.lle));
    WriteTextLine(save, c.texts->paction);
    WriteTextLine(save, c.dirrest);
    WriteTextLine(save, c.border);
    if (!c.texts->formtype.empty()) save.WritePDFLine(u"/FT " + c.texts->formtype);
    if (IsCheckOrRadio(btn)) {
        const std::u16string on = c.checkedstate.empty() ? u"/Yes" : c.checkedstate;
        // The value of a kid sits on its parent field; the kid shows its state only. A check box
        // with a name of its own under a parent node is a field itself and keeps its value.
        const bool kid = c.parentsetted && !(c.captionsetted && btn == kCheckBox);
        // A button nobody pressed shows the state it came with, also one its value disagrees with.
        const std::u16string loaded = c.readed && !c.comchanged ? AppearanceStateName(c) : std::u16string();
        if (c.ischecked) {
            save.WritePDFLine(u"/AS " + (loaded.empty() ? on : loaded));
            if (!kid) save.WritePDFLine(u"/V " + on);
        } else {
            if (!kid) save.WritePDFLine("/V /Off");
            save.WritePDFLine(u"/AS " + (loaded.empty() ? std::u16string(u"/Off") : loaded));
        }
    } else {
        WriteTextLine(save, c.texts->appearstate);
        save.WritePDFLine(FieldValueLine(doc, locator, at, (c.ffflags & kFfMultiline) != 0));
    }
    // A kid without flags of its own inherits its field's.
    if (c.ffflags != 0 || !c.parentsetted) save.WritePDFLine("/Ff " + std::to_string(c.ffflags));
    if (c.texts->formtype == u"/Ch" || ListsOf(c).opts.count > 0) {
        std::u16string opt = u"/Opt [";
        // An entry whose export value is its display text is one string, as such lists are read.
        for (const TComOpt& o : ListsOf(c).opts) opt += o.value == o.text ? Literal(o.text) : u"[" + Literal(o.value) + Literal(o.text) + u"]";
        save.WritePDFLine(opt + u"]");
    }
    if (c.parentsetted) save.WritePDFLine("/Parent " + Ref(c.parentobj, c.parentgen));
    if (ListsOf(c).ckids.count > 0) save.WritePDFLine(KidsText(c, " ]"));
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
}

}  // namespace halvora
