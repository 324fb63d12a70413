#include "edit/objects/moved_soft_mask.h"

#include "edit/objects/transform_writers.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/matrix_maths.h"
#include "pdf/content/transparency_state.h"
#include "pdf/resources/ext_gstate_reader.h"

#include <algorithm>
#include <string_view>

namespace halvora {

namespace {

// Entries that no content operator sets: setting the state again leaves them as they are.
bool OnlyStateEntries(const std::vector<std::string>& keys) {
    static constexpr std::string_view kKept[] = {"/Type", "/SMask", "/CA",  "/ca",  "/BM",  "/AIS", "/TK",
                                                 "/OP",   "/op",    "/OPM", "/SA",  "/BG",  "/BG2", "/UCR",
                                                 "/UCR2", "/TR",    "/TR2", "/HT",  "/SM",  "/UseBlackPtComp"};
    return std::all_of(keys.begin(), keys.end(), [](const std::string& k) {
        return std::find(std::begin(kKept), std::end(kKept), k) != std::end(kKept);
    });
}

}  // namespace

std::optional<std::string> SoftMaskSetAgain(DocumentState& doc, const ttext& t, SettableStates& states) {
    const TTransparency tr =
        t.rare && t.rare->transparency ? *t.rare->transparency : OwnTransparency(doc, t.gstate->gstatenr, t.gstate->gscm);
    if (tr.maskstate == 0 || tr.maskstate != t.gstate->gstatenr) return std::nullopt;
    const std::u16string& name = t.gstate->gstatename;
    if (name.empty() || name[0] != u'/') return std::nullopt;
    const auto known = states.find(t.gstate->gstatenr);
    const bool settable = known != states.end() ? known->second : [&] {
        const auto keys = ExtGStateKeys(doc, t.gstate->gstatenr);
        return states[t.gstate->gstatenr] = keys && OnlyStateEntries(*keys);
    }();
    if (!settable) return std::nullopt;
    // The state is set where the matrix is that of its first setting: from the object's matrix
    // (inside the move's frame, the moved one) by the mask's matrix over the object's.
    const std::string gs = " " + Utf16ToLatin1(name) + " gs";
    if (tr.maskmatrix == t.matrix0) return gs + "\r\n";
    TMatrixx inverse = t.matrix0;
    if (!invertmatrix(inverse)) return std::nullopt;
    const TMatrixx to = multiplicateMatrix(tr.maskmatrix, inverse);
    TMatrixx back = to;
    if (!IsFiniteMatrix(to) || !invertmatrix(back)) return std::nullopt;
    return " \r" + MatrixText(to) + " cm" + gs + " " + MatrixText(back) + " cm\r\n";
}

}  // namespace halvora
