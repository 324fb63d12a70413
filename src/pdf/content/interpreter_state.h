// The working state of one content interpreter run (TInterpState): the token window, the graphics
// state with its colours, the text state, the path under construction, the q stack and what the
// run appends its page objects to. It lives for one InterPretPage call.
#pragma once

#include "pdf/content/interpreter_path.h"
#include "pdf/content/interpreter_text_state.h"
#include "model/page_object.h"
#include "pdf/content/record_sink.h"
#include "pdf/content/resource_lookups.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

class DocumentState;

// The last seven tokens read: slot 6 is the newest (the operator), slot 5 its last operand, slot 0
// the oldest. The tokens sit in a ring, so a new token moves no other: every token of a content
// stream passes through here.
class TokenWindow {
public:
    static constexpr int kSlots = 7;

    // Makes the token the newest; the oldest one drops out of the window.
    void Push(std::string&& token, int32_t position) {
        newest_ = (newest_ + 1) & kRingMask;
        ring_[newest_] = std::move(token);
        pos_[newest_] = position;
    }
    // Slot i (0..6) as counted from the oldest; slots not yet reached by a token are empty.
    const std::string& slot(int i) const { return ring_[Index(i)]; }
    // Where the token of slot i starts in the buffer being read.
    int32_t pos(int i) const { return pos_[Index(i)]; }
    const std::string& op() const { return ring_[newest_]; }
    int32_t lastlen() const { return static_cast<int32_t>(ring_[newest_].size()); }

private:
    // One more place than the window shows: a power of two, so that wrapping is a mask.
    static constexpr size_t kRing = 8;
    static constexpr size_t kRingMask = kRing - 1;
    static_assert(kRing >= static_cast<size_t>(kSlots));

    size_t Index(int i) const { return (newest_ + kRing - static_cast<size_t>(kSlots - 1 - i)) & kRingMask; }

    std::array<std::string, kRing> ring_;
    std::array<int32_t, kRing> pos_{};
    size_t newest_ = 0;
};

// One q: the graphics state values that Q puts back.
struct TSavedGState {
    bool fillispattern = false;
    bool strokeispattern = false;
    int32_t pat0comp = 0;
    int32_t pat1comp = 0;
    TMatrixx gsmatrix{};
    TMatrixx ctm{};
    uint32_t strokecolor = 0;
    uint32_t fillcolor = 0;
    int32_t gstatenrcur = 0;
    TTransparency transparency;
    float charspacing = 0;
    float wordspacing = 0;
    float hscaling = 0;
    float rendermode = 0;
    float textrise = 0;
    float leading = 0;
    float fontsize = 0;
    std::u16string gstatenamecur;
    std::string fontresname;
    int32_t fillcsindex = -1;
    int32_t strokecsindex = -1;
    uint32_t pat0col = 0;
    uint32_t pat1col = 0;
    int32_t pat0 = 0;
    int32_t pat1 = 0;
    TSourceColoursPtr sourcecolours;
};

// One q: the path under construction and the line style.
struct TSavedPath {
    PathUnderConstruction::Saved curpath;
    float linewidth = 1;
    uint8_t linecap = 0;
    uint8_t linejoin = 0;
    int32_t dashphase = 0;
    TDashArray dasharray;
};

struct TInterpState {
    TInterpState(DocumentState& document, TDynaArray<ttext>& working, std::vector<uint8_t>& buffer, int32_t& length)
        : doc(document), ltexte(working), sbuf(buffer), slen(length) {}
    TInterpState(const TInterpState&) = delete;
    TInterpState& operator=(const TInterpState&) = delete;

    DocumentState& doc;
    TDynaArray<ttext>& ltexte;  // the working list records are appended to
    // The content being read; splitting a form XObject into it replaces both.
    std::vector<uint8_t>& sbuf;
    int32_t& slen;
    int32_t thepage = 0;
    bool iscommenttointerpret = false;
    int32_t screenresolution = 96;

    TokenWindow window;

    // Graphics state.
    TMatrixx ctm = kIdentityMatrix;
    TMatrixx gsmatrix = kIdentityMatrix;
    float ctmangle = 0;
    float linewidth = 1;
    uint8_t linecap = 0;
    uint8_t linejoin = 0;
    int32_t dashphase = 0;
    TDashArray dasharray;
    int32_t gstatenrcur = 0;
    std::u16string gstatenamecur;
    TTransparency transparency;  // what the gs operators read so far leave in force

    // Colour state: the fill side ends in 0 for patterns and goes to col2, the stroke side to col1.
    uint32_t strokecolor = 0;
    uint32_t fillcolor = 0;
    std::string strokecsname = "/DeviceGray";
    std::string fillcsname = "/DeviceGray";
    int32_t strokecsindex = -1;
    int32_t fillcsindex = -1;
    bool strokeispattern = false;
    bool fillispattern = false;
    uint32_t pat0col = 0;
    uint32_t pat1col = 0;
    int32_t pat0comp = 0;
    int32_t pat1comp = 0;
    int32_t pat0 = 0;
    int32_t pat1 = 0;
    // How fillcolor and strokecolor were set, where the content gave them in DeviceCMYK or a
    // named space.
    TSourceColoursPtr sourcecolours;

    TInterpTextState text;

    // Optional content.
    bool visible = true;
    std::vector<bool> mcstack;

    // The inline dictionary ("<<" ... ">>") being read, and the tokens of the last one read: the
    // operator after it sees it as one operand.
    int32_t inlinedictdepth = 0;
    int32_t inlinedictstart = 0;
    std::vector<std::string> inlinedict;

    // /ActualText of the marked-content span being read: the first text shown in the span carries
    // it, the later ones carry an empty replacement. Spans inside it change nothing.
    std::optional<std::u16string> actualtext;
    size_t actualtextdepth = 0;  // mcstack size inside the span
    bool actualtextgiven = false;

    // The path under construction.
    PathUnderConstruction curpath;
    float curx = 0;
    float cury = 0;
    int32_t subpathstart = 0;
    int32_t pathstart = -1;
    bool pathstarted = false;
    uint8_t clipmode = 0;
    std::string pendingtext;
    // The painting operator texts given to path records in this run, each shared by every path
    // painted with it (a drawing paints tens of thousands of paths with a handful of them).
    std::vector<TCommandText> paintingtexts;
    // Points handed to painted path records in this run (bounded, see path_operators.cpp).
    int64_t recordedpoints = 0;

    // Form XObjects split into the content and still being read: picture index and the end of
    // the spliced bytes (a form that places itself is not split again).
    std::vector<std::pair<uint32_t, int32_t>> splitforms;
    int64_t splitbytes = 0;

    // The q stacks, always pushed and popped together.
    std::vector<TSavedGState> statestack;
    std::vector<TSavedPath> pathstack;

    // Fonts, colour spaces and XObjects found by name in this run.
    ResourceLookups lookups;

    // Appends a zeroed record to the working list and returns it.
    // The state blocks made last, newest first: a page alternates between few states.
    std::array<TRecordStateRef, 4> recentstates;
    // The state block for a record made now: with the patterns in force (not for q and Q) and the
    // side colours (paths, pictures and text only). Shared with an earlier record made in an equal
    // state.
    TRecordStateRef RecordState(bool patterns, bool sidecolours);
    // The line style blocks made last, newest first: the segments of a drawing are added in few
    // styles, often set again to the same values before each path.
    std::array<TLineStyleRef, 4> recentlinestyles;
    // The line style block for a segment added now, shared with earlier segments of an equal style.
    TLineStyleRef LineStyle();
    // The reader offered each finished record, when the run has one (see RecordSink).
    const RecordSink* sink = nullptr;
    ttext& AppendRecord();
    // Offers the last record to the sink at the end of the run; it goes when taken.
    void OfferLastRecord();
};

// A character '0'..'9' gives 0..9, 'a'..'f' and 'A'..'F' give 10..15, any other `fallback`.
int32_t HexCharValue(char c, int32_t fallback);

}  // namespace halvora
