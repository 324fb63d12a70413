// Record creation of an interpreter run.
#include "pdf/content/interpreter_state.h"

#include <algorithm>
#include <cmath>

namespace halvora {

ttext& TInterpState::AppendRecord() {
    // A record is offered only when the next one is asked for, since its caller fills it in after
    // this method returns it. When the sink takes it, the count stays as it is and the new record
    // reuses the same slot.
    if (sink && ltexte.count > 0 && (*sink)(ltexte[ltexte.count - 1])) {
        // The taken record's place holds the new one, as a new record: all zero.
        ttext& t = *ltexte.GetObject(ltexte.count - 1);
        t = ttext{};
        return t;
    }
    return *ltexte.Add();
}

void TInterpState::OfferLastRecord() {
    if (sink && ltexte.count > 0 && (*sink)(ltexte[ltexte.count - 1])) {
        ltexte.Delete(static_cast<int32_t>(ltexte.count) - 1);
    }
}

TLineStyleRef TInterpState::LineStyle() {
    TLineStyle v;
    v.linewidth = linewidth;
    // The line width scaled by the mean of two matrix sums: with 2 in ctm[0] and ctm[3], 0 in
    // ctm[1] and ctm[2] and a linewidth of 3, this gives (2 + 2) / 2 * 3 = 6.
    v.pagewidth = (std::fabs(ctm[0] + ctm[2]) + std::fabs(ctm[1] + ctm[3])) / 2 * linewidth;
    v.cap = linecap;
    v.join = linejoin;
    v.dashphase = static_cast<uint8_t>(dashphase & 0xFF);
    v.dash = dasharray;
    for (size_t i = 0; i < recentlinestyles.size(); ++i) {
        if (!recentlinestyles[i]->SameAs(v)) continue;
        TLineStyleRef found = recentlinestyles[i];
        // Moves the hit to the front and shifts the newer ones back: a hit at 2 turns the order 0
        // 1 2 3 into 2 0 1 3.
        std::rotate(recentlinestyles.begin(), recentlinestyles.begin() + static_cast<ptrdiff_t>(i),
                    recentlinestyles.begin() + static_cast<ptrdiff_t>(i) + 1);
        return found;
    }
    // On a miss the entry unused for longest comes to the front and is overwritten there.
    std::rotate(recentlinestyles.begin(), recentlinestyles.end() - 1, recentlinestyles.end());
    recentlinestyles[0] = TLineStyleRef(std::move(v));
    return recentlinestyles[0];
}

TRecordStateRef TInterpState::RecordState(bool patterns, bool sidecolours) {
    TRecordState v;
    v.gscm = gsmatrix;
    v.gstatenr = gstatenrcur;
    v.gstatename = gstatenamecur;
    // Colours and patterns not asked for keep their defaults, so they cannot make two states
    // differ.
    if (sidecolours) v.sourcecolours = sourcecolours;
    if (patterns) {
        v.pat0col = pat0col;
        v.pat1col = pat1col;
        v.pat0comp = pat0comp;
        v.pat1comp = pat1comp;
        v.pat0 = pat0;
        v.pat1 = pat1;
    }
    // A state equal to the default gets an empty reference and takes no slot among the recent
    // ones.
    if (v == TRecordState{}) return {};
    for (size_t i = 0; i < recentstates.size(); ++i) {
        if (*recentstates[i] != v) continue;
        TRecordStateRef found = recentstates[i];
        std::rotate(recentstates.begin(), recentstates.begin() + static_cast<ptrdiff_t>(i),
                    recentstates.begin() + static_cast<ptrdiff_t>(i) + 1);
        return found;
    }
    std::rotate(recentstates.begin(), recentstates.end() - 1, recentstates.end());
    recentstates[0] = TRecordStateRef(std::move(v));
    return recentstates[0];
}

int32_t HexCharValue(char c, int32_t fallback) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return fallback;
}

}  // namespace halvora
