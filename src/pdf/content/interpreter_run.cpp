// One run of the content interpreter over a content buffer: the lexer pointed at the content,
// every token offered to the dispatcher, and the page's records replaced at the end.
#include "model/document_state.h"
#include "model/undo_ring.h"
#include "pdf/content/interpreter.h"
#include "pdf/content/interpreter_record_estimate.h"
#include "pdf/content/interpreter_selection.h"
#include "pdf/content/interpreter_state.h"
#include "pdf/content/record_sink.h"
#include "platform/large_pages.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace halvora {

namespace {

// The reservation ahead of a run stays within a size that is always worth asking for; a content
// with more records than that grows its list as it goes.
constexpr uint32_t kMaxReservedRecords = 1u << 22;

// How often the progress service is asked whether the user wants to stop.
constexpr uint32_t kCancelPollTokens = 4096;

void SetDefaults(TInterpState& st, bool setinitmatrix, const TMatrixx* initmat, bool setcolorfortype3,
                 uint32_t setcol1, uint32_t setcol2) {
    if (setinitmatrix && initmat) st.ctm = *initmat;
    if (setcolorfortype3) {
        st.strokecolor = setcol1;
        st.fillcolor = setcol2;
    }
    st.doc.fontrecords.afont = nullptr;
}

// Gathers the tokens of an inline dictionary: returns true while the token belongs to one; its
// closing ">>" becomes the whole dictionary as one operand for the operator after it.
bool GatherInlineDictionary(TInterpState& st, std::string& token, int32_t& position) {
    if (token == "<<") {
        if (st.inlinedictdepth++ == 0) {
            st.inlinedict.clear();
            st.inlinedictstart = position;
            return true;
        }
    } else if (st.inlinedictdepth == 0) {
        return false;
    } else if (token == ">>" && --st.inlinedictdepth == 0) {
        token = "<<";
        for (const std::string& t : st.inlinedict) token += " " + t;
        token += " >>";
        position = st.inlinedictstart;
        return false;
    }
    st.inlinedict.push_back(std::move(token));
    return true;
}

void ReadAndDispatch(TInterpState& st) {
    FileBuffer& fb = st.doc.fb;
    Progress& progress = st.doc.services().progress;
    uint32_t tokens = 0;
    while (fb.fpos < fb.flen && !st.doc.BreakingNow) {
        if (++tokens % kCancelPollTokens == 0 && progress.cancelled()) break;
        int32_t position = fb.fpos;
        std::string token = fb.ReadContentOperand();
        if (GatherInlineDictionary(st, token, position)) continue;
        st.window.Push(std::move(token), position);
        DispatchOperator(st);
    }
}

void RestoreSelectionView(DocumentState& doc) {
    InterpreterDocState& interp = doc.interp;
    interp.donotpaintthenext = false;
    if (!interp.maintainselection) return;
    interp.needtorepainttoreselect = false;
    if (interp.ReRenderSelectionHrect) interp.ReRenderSelectionHrect();
    if (interp.needtorepainttoreselect && interp.PaintBox1Paint) interp.PaintBox1Paint();
    if (interp.ReRenderSelectionHrect) interp.ReRenderSelectionHrect();
    interp.maintainselection = false;
}

void RunInterpreter(DocumentState& doc, std::vector<uint8_t>& sbuf, int32_t& slen, int32_t thepage,
                    bool setinitmatrix, const TMatrixx* initmat, TDynaArray<ttext>& Gtexte, TDynaArray<ttext>& ltexte,
                    bool iscommenttointerpret, bool setcolorfortype3, uint32_t setcol1, uint32_t setcol2,
                    const RecordSink* sink) {
    if (doc.interp.OnlyHoldOneCopyCheck && !doc.interp.donotfreeobjects) deinterpretall(doc);
    if (!doc.interp.donotsaveundointerpret) SaveForUndo(doc, thepage);

    slen = static_cast<int32_t>(std::clamp<int64_t>(slen, 0, std::min<int64_t>(static_cast<int64_t>(sbuf.size()),
                                                                                 FileBuffer::kMaxLength)));
    std::vector<int32_t> selected = SelectedOrdinals(doc, Gtexte, thepage);
    if (&Gtexte != &ltexte) ReleaseWhenOnlyPage(Gtexte, thepage);
    ClearTextList(ltexte);
    ltexte.buffersize = slen / 200 >= 1000 ? static_cast<uint32_t>(slen / 100) : 1000;
    const uint32_t estimate = std::min(EstimatedRecords(sbuf.data(), slen), kMaxReservedRecords);
    ltexte.Reserve(estimate);
    // The emptied list held no block, so one is there only when the reservation was granted; the
    // records are written into it at once.
    AdviseLargePages(std::to_address(ltexte.begin()), size_t{estimate} * sizeof(ttext));

    {
        TInterpState st(doc, ltexte, sbuf, slen);
        st.thepage = thepage;
        st.iscommenttointerpret = iscommenttointerpret;
        st.screenresolution = doc.interp.screendpi;
        LexerRedirect redirect(doc.fb, sbuf.data(), slen);
        st.sink = sink;
        SetDefaults(st, setinitmatrix, initmat, setcolorfortype3, setcol1, setcol2);
        ReadAndDispatch(st);
        st.OfferLastRecord();
    }

    ReplacePageRecords(doc, Gtexte, ltexte, thepage, std::move(selected));
    RestoreSelectionView(doc);
}

}  // namespace

void InterPretPage(DocumentState& doc, std::vector<uint8_t>& sbuf, int32_t& slen, int32_t thepage, bool messages,
                   bool setinitmatrix, const TMatrixx* initmat, TDynaArray<ttext>& Gtexte,
                   TDynaArray<ttext>& ltexte, bool iscommenttointerpret, bool setcolorfortype3, uint32_t setcol1,
                   uint32_t setcol2) {
    (void)messages;
    RunInterpreter(doc, sbuf, slen, thepage, setinitmatrix, initmat, Gtexte, ltexte, iscommenttointerpret,
                   setcolorfortype3, setcol1, setcol2, nullptr);
}

void InterPretPageInto(DocumentState& doc, std::vector<uint8_t>& sbuf, int32_t& slen, int32_t thepage,
                       const RecordSink& sink) {
    RunInterpreter(doc, sbuf, slen, thepage, false, nullptr, doc.texte, doc.Ltexte, false, false, 0, 0, &sink);
}

void InterPretContentInto(DocumentState& doc, std::vector<uint8_t>& sbuf, int32_t& slen, int32_t thepage,
                          const TMatrixx* initmat, TDynaArray<ttext>& list, const RecordSink& sink) {
    RunInterpreter(doc, sbuf, slen, thepage, initmat != nullptr, initmat, list, doc.Ltexte, false, false, 0, 0, &sink);
}

}  // namespace halvora
