// Property modifiers (sprms): the character, paragraph, table and section properties the reader
// keeps, changed by the sprms of styles, FKP pages and section descriptors.
#include "tools/word/word_doc_reader.h"

#include <algorithm>

namespace halvora::word::doc {

namespace {

// Its top three bits are 6, the class whose length is normally one byte, so ApplySprms must test
// for this code before it asks SprmFixedSize.
constexpr uint16_t kTDefTable = 0xD608;

// An operand shorter than two bytes reads as 0, so callers can pass a short or empty one without a
// check of their own.
uint16_t U16(Input op) { return op.size() >= 2 ? static_cast<uint16_t>(op[0] | op[1] << 8) : 0; }
// Get32 leaves v untouched when fewer than four bytes are there, so a short operand gives 0.
uint32_t U32(Input op) {
    uint32_t v = 0;
    Get32(op, 0, v);
    return v;
}

}  // namespace

// The top three bits of the code are the size class: 0x4A43 >> 13 is 2, so two operand bytes
// follow; 0x6A03 gives 3, so four. Only class 6 reaches the default.
int SprmFixedSize(uint16_t sprm) {
    switch (sprm >> 13) {
        case 0:
        case 1: return 1;
        case 2:
        case 4:
        case 5: return 2;
        case 3: return 4;
        case 7: return 3;
        default: return -1;
    }
}

// The flag must hold the inherited value on entry, because 129 and 128 work relative to it: a bold
// style with operand 129 gives plain text. Applying the same 129 twice would undo it.
void ApplyToggle(bool& flag, uint8_t operand) {
    switch (operand) {
        case 0: flag = false; break;
        case 1: flag = true; break;
        case 129: flag = !flag; break;
        default: break;  // 128 keeps the style's value, which the flag holds
    }
}

// Walks a list of code and operand pairs and changes chp, pap, sep and row_ in place. The caller
// sets the base values first, and a later sprm overrides an earlier one. When the list breaks off
// inside a sprm, the walk ends there and the changes already made stay.
void Reader::ApplySprms(Input g) {
    size_t at = 0;
    while (at + 2 <= g.size()) {
        const auto sprm = static_cast<uint16_t>(g[at] | g[at + 1] << 8);
        at += 2;
        size_t opAt = at, len = 0;
        if (sprm == kTDefTable) {
            // Its two-byte length counts one more than the bytes that follow.
            uint16_t cb = 0;
            if (!Get16(g, at, cb)) return;
            opAt = at + 2;
            // A stored length of 10 means 9 operand bytes; 0 is taken as an empty operand so that
            // the subtraction can't wrap.
            len = cb > 0 ? cb - 1u : 0u;
        } else if (const int fixed = SprmFixedSize(sprm); fixed >= 0) {
            len = static_cast<size_t>(fixed);
        } else {
            if (at >= g.size()) return;
            len = g[at];
            opAt = at + 1;
        }
        const std::optional<Input> operand = Slice(g, opAt, len);
        if (!operand) return;
        // Moving on before the switch lets unknown codes be skipped by their size alone, and every
        // round advances at least the two code bytes, so the loop ends.
        at = opAt + len;
        const Input op = *operand;
        const uint8_t b = op.empty() ? 0 : op[0];
        switch (sprm) {
            // Character properties.
            case 0x0802: ApplyToggle(chp.fFldVanish, b); break;
            case 0x080A: ApplyToggle(chp.fOle2, b); break;
            case 0x0835: ApplyToggle(chp.fBold, b); break;
            case 0x0836: ApplyToggle(chp.fItalic, b); break;
            case 0x0837: ApplyToggle(chp.fStrike, b); break;
            case 0x0839: ApplyToggle(chp.fShadow, b); break;
            case 0x083A: ApplyToggle(chp.fSmallCaps, b); break;
            case 0x083B: ApplyToggle(chp.fCaps, b); break;
            case 0x0855: ApplyToggle(chp.fSpec, b); break;
            case 0x0856: ApplyToggle(chp.fObj, b); break;
            case 0x2A53: ApplyToggle(chp.fDStrike, b); break;
            // Only the low five bits are the colour index, and index 0 switches the highlight off.
            case 0x2A0C:
                chp.icoHighlight = b & 0x1F;
                chp.fHighlight = chp.icoHighlight != 0;
                break;
            case 0x2A32:
                chp.fBold = chp.fItalic = chp.fRMarkDel = chp.fOutline = chp.fFldVanish = false;
                chp.fSmallCaps = chp.fCaps = chp.fVanish = false;
                chp.ico = 0;
                chp.kul = 0;
                break;
            // Drops the direct formatting by going back to the paragraph style's character
            // properties. fSpec is carried over, since it tells how the character itself is to be
            // read and not how it looks.
            case 0x2A33: {
                const bool spec = chp.fSpec;
                chp = paraStyleChp_;
                chp.fSpec = spec;
                break;
            }
            case 0x2A3E: chp.kul = b; break;
            case 0x2A42: chp.ico = b & 0x1F; break;
            case 0x2A48: chp.iss = b; break;
            case 0x4A30: {
                const uint16_t istd = U16(op);
                // Styles that name each other stop after a few levels.
                if (istd < styles.size() && !styles[istd].chpx.empty() && styleDepth_ < 4) {
                    ++styleDepth_;
                    const Bytes raw = styles[istd].chpx;
                    ApplySprms(raw);
                    --styleDepth_;
                }
                break;
            }
            case 0x4A43: chp.hps = U16(op); break;
            case 0x4845: chp.hpsPos = static_cast<int16_t>(U16(op)); break;
            case 0x4A4F: chp.ftc = U16(op); break;
            case 0x4866: chp.shd = U16(op); break;
            // A picture position also marks the character as special, without needing a separate
            // 0x0855.
            case 0x6A03:
                chp.fcPic = static_cast<int32_t>(U32(op));
                chp.fSpec = true;
                break;
            // Paragraph and table properties.
            case 0x2403: pap.jc = b; break;
            case 0x240C: pap.fNoLnn = b != 0; break;
            case 0x2407: pap.fPageBreakBefore = b != 0; break;
            case 0x2416: pap.fInTable = b != 0; break;
            case 0x2417: pap.fTtp = b != 0; break;
            case 0x260A: pap.ilvl = b; break;
            case 0x460B: pap.ilfo = U16(op); break;
            // A change relative to the present indent, stopped at 0: 360 twips with an operand of
            // -720 gives 0, not -360. The order against 0x840F, which sets the indent outright,
            // therefore matters.
            case 0x4610: pap.dxaLeft = std::max(0, pap.dxaLeft + static_cast<int16_t>(U16(op))); break;
            // Two 16-bit values in one operand: the line spacing, then the flag telling whether it
            // is a multiple.
            case 0x6412:
                pap.dyaLine = static_cast<int16_t>(U16(op));
                pap.fMultLinespace = static_cast<int16_t>(U16(op.subspan(2)));
                break;
            case 0x840E: pap.dxaRight = static_cast<int16_t>(U16(op)); break;
            case 0x840F: pap.dxaLeft = static_cast<int16_t>(U16(op)); break;
            case 0x8411: pap.dxaLeft1 = static_cast<int16_t>(U16(op)); break;
            case 0xA413: pap.dyaBefore = U16(op); break;
            case 0xA414: pap.dyaAfter = U16(op); break;
            case 0xC60D: ApplyTabChange(op); break;
            case kTDefTable: ApplyTableDefinition(op); break;
            case 0x6646: {
                // A paragraph's properties too large for its FKP page (wide table rows) live in
                // the "Data" stream: a 16-bit size, then the sprms.
                uint16_t size = 0;
                const uint32_t fc = U32(op);
                // Followed only at depth 0, so a list in the "Data" stream can't send the reader
                // to another one or back to itself. The depth is raised around the call for the
                // same reason.
                if (data_ && styleDepth_ == 0 && Get16(*data_, fc, size))
                    if (const std::optional<Input> huge = Slice(*data_, static_cast<size_t>(fc) + 2, size)) {
                        ++styleDepth_;
                        ApplySprms(*huge);
                        --styleDepth_;
                    }
                break;
            }
            case 0xD609: ApplyTableShading(op); break;
            case 0xD632: ApplyCellPadding(op, false); break;
            case 0xD634: ApplyCellPadding(op, true); break;
            case 0xD62C:
                if (op.size() >= 3 && op[2] != 0) row_.aligned = true;
                break;
            // Section properties.
            case 0x3009: sep.bkc = b; break;
            case 0x300A: sep.fTitlePage = b != 0; break;
            case 0x3019: sep.fLBetween = b != 0; break;
            case 0x500B: sep.ccolM1 = U16(op); break;
            case 0x900C: sep.dxaColumns = U16(op); break;
            case 0xB017: sep.dyaHdrTop = U16(op); break;
            case 0xB018: sep.dyaHdrBottom = U16(op); break;
            case 0xB01F: sep.xaPage = U16(op); break;
            case 0xB020: sep.yaPage = U16(op); break;
            case 0xB021: sep.dxaLeft = U16(op); break;
            case 0xB022: sep.dxaRight = U16(op); break;
            // The sign is dropped, so -1440 is kept as a margin of 1440 twips. The value is
            // widened to int before std::abs, so even -32768 has a positive counterpart.
            case 0x9023: sep.dyaTop = static_cast<uint32_t>(std::abs(static_cast<int16_t>(U16(op)))); break;
            case 0x9024: sep.dyaBottom = static_cast<uint32_t>(std::abs(static_cast<int16_t>(U16(op)))); break;
            default: break;
        }
    }
}

// The operand holds a count and the positions to delete, then a count, the positions to add and
// one kind byte for each. Deletions come first, so a position in both lists ends up with the new
// tab.
void Reader::ApplyTabChange(Input op) {
    if (op.empty()) return;
    const size_t del = op[0];
    const std::optional<Input> dels = Slice(op, 1, 2 * del);
    if (!dels) return;
    for (size_t i = 0; i < del; ++i) {
        const auto pos = static_cast<int16_t>(U16(dels->subspan(2 * i)));
        std::erase_if(pap.tabs, [pos](const TabStop& t) { return t.pos == pos; });
    }
    const size_t at = 1 + 2 * del;
    if (at >= op.size()) return;
    const size_t add = op[at];
    const std::optional<Input> adds = Slice(op, at + 1, 3 * add);
    if (!adds) return;
    for (size_t i = 0; i < add; ++i) {
        // All positions precede all kind bytes: with two tabs to add, the positions take bytes 0
        // to 3 and the kinds are bytes 4 and 5.
        const TabStop tab{static_cast<int16_t>(U16(adds->subspan(2 * i))), (*adds)[2 * add + i]};
        // The binary search relies on pap.tabs being sorted, and inserting at the place found
        // keeps it so. A full list still accepts a new kind for a position it has, but drops new
        // positions.
        auto it = std::lower_bound(pap.tabs.begin(), pap.tabs.end(), tab.pos, [](const TabStop& t, int16_t p) { return t.pos < p; });
        if (it != pap.tabs.end() && it->pos == tab.pos) it->tbd = tab.tbd;
        else if (pap.tabs.size() < kMaxTabs) pap.tabs.insert(it, tab);
    }
}

// Takes the row's cell count, the cell edges and then the borders. The count is stored even when
// the definition is then refused, so users of row_.defined must limit it themselves.
void Reader::ApplyTableDefinition(Input op) {
    if (op.empty()) return;
    const int32_t itcMac = op[0];
    row_.defined = itcMac;
    // A row of n cells has n + 1 edges of two bytes each: three cells need 1 + 8 = 9 bytes. The
    // limit of 64 keeps the last edge, index 64, inside the 100 cells of the row.
    if (itcMac > 64 || op.size() < 1 + 2 * (static_cast<size_t>(itcMac) + 1)) {
        row_.ended = 0;
        return;
    }
    for (int32_t i = 0; i <= itcMac; ++i) {
        Cell& cell = row_.cells[static_cast<size_t>(i)];
        cell.boundary = static_cast<int16_t>(U16(op.subspan(1 + 2 * static_cast<size_t>(i))));
        // Clears what an earlier definition left, since the loop below writes only the borders
        // that are present.
        cell.borders = {};
    }
    // The cell descriptions (TC80, 20 bytes each) follow the boundaries where the row has them:
    // flags, width, then the top, left, bottom and right borders.
    const size_t tcs = 1 + 2 * (static_cast<size_t>(itcMac) + 1);
    constexpr size_t kTcSize = 20;
    constexpr std::array<size_t, 4> kBrcAt = {8, 4, 12, 16};  // left, top, bottom, right
    for (size_t i = 0; i < static_cast<size_t>(itcMac); ++i) {
        const std::optional<Input> tc = Slice(op, tcs + i * kTcSize, kTcSize);
        // Descriptions may stop before the last cell; the remaining cells keep their edges and
        // have no borders.
        if (!tc) break;
        // Bits 7 and 8 of the flags: the cell's text at the top (0), middle or bottom.
        if ((U16(*tc) >> 7 & 3) != 0) row_.aligned = true;
        for (size_t side = 0; side < 4; ++side) {
            const Input brc = tc->subspan(kBrcAt[side], 4);
            // Line type 0 is no border; all bytes 0xFF is the "nil" border.
            if (brc[1] == 0 || (brc[0] == 0xFF && brc[1] == 0xFF)) continue;
            CellBorder& border = row_.cells[i].borders[side];
            border.on = true;
            // The width is stored in eighths of a point, so 4 becomes 0.5.
            border.width = brc[0] / 8.0;
            border.color = IcoToColor(brc[2], 0x000000);
        }
    }
}

// A cell spacing operand: the first cell and the one after the last, the sides (bits 0 top, 1 left,
// 2 bottom, 3 right), the width's unit (3: twips; 0: none) and the width.
void Reader::ApplyCellPadding(Input op, bool wholeRow) {
    // With first 1, limit 3 and sides 0x0A, cells 1 and 2 get a left and right padding.
    if (op.size() < 6) return;
    const uint8_t first = op[0], limit = op[1], sides = op[2], unit = op[3];
    if (unit != 0 && unit != 3) return;
    const int32_t width = unit == 3 ? static_cast<int16_t>(U16(op.subspan(4))) : 0;
    // Negative widths are refused because -1 stands for "not set" in CellPadding; a width of 0 is
    // a real setting.
    if (width < 0) return;
    const auto set = [&](CellPadding& p) {
        if (sides & 1) p.top = width;
        if (sides & 2) p.left = width;
        if (sides & 4) p.bottom = width;
        if (sides & 8) p.right = width;
    };
    if (wholeRow) {
        set(row_.padding);
        return;
    }
    // The second bound matters because limit is a file byte and can reach 255, past the row's 100
    // cells.
    for (size_t i = first; i < limit && i < row_.cells.size(); ++i) set(row_.cells[i].padding);
}

// Works on the cell count left by ApplyTableDefinition, so the definition has to come first; with
// a count of 0 nothing is shaded. Each cell takes two bytes, and an operand too short for the
// whole row shades none of it.
void Reader::ApplyTableShading(Input op) {
    const auto n = static_cast<size_t>(std::clamp(row_.defined, 0, 64));
    if (op.size() < 2 * n) {
        row_.ended = 0;
        return;
    }
    for (size_t i = 0; i < n; ++i) row_.cells[i].shd = U16(op.subspan(2 * i));
}

}  // namespace halvora::word::doc
