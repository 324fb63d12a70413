/*
 * Builds a Word binary document byte by byte from a DocSpec. BuildDoc grows two buffers, one for
 * the "WordDocument" stream and one for "0Table", and PlaceText goes first because the run pages,
 * the bin tables and the text limits in the FIB all use the file offsets it records. Each block
 * added to the table buffer has its offset and length written back into the FIB at the front of
 * the first buffer. Only when both buffers are complete are they handed to libgsf as streams. The
 * sprm, table and style helpers make byte strings that callers put into the DocSpec.
 */
#include "tools/word/doc_builder.h"

#include "foundation/ansi_code_page.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <array>

namespace halvora::word::testing {

// The top three bits of the code choose the operand's size: 0x3009 >> 13 is 1, so Sprm(0x3009, 2)
// gives the bytes 09 30 02. Class 7 keeps the low three bytes of the operand, lowest first.
Bytes Sprm(uint16_t code, uint32_t operand) {
    Bytes out;
    Put16(out, code);
    switch (code >> 13) {
        case 0:
        case 1: out.push_back(static_cast<uint8_t>(operand)); break;
        case 3: Put32(out, operand); break;
        case 7:
            Put16(out, operand);
            out.push_back(static_cast<uint8_t>(operand >> 16));
            break;
        default: Put16(out, operand); break;
    }
    return out;
}

// The length is a single byte, so an operand may have at most 255 bytes.
Bytes SprmBytes(uint16_t code, const Bytes& operand) {
    Bytes out;
    Put16(out, code);
    out.push_back(static_cast<uint8_t>(operand.size()));
    out.insert(out.end(), operand.begin(), operand.end());
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes TableDefinition(const std::vector<int16_t>& boundaries, size_t descriptors) {
    // Three boundaries make two cells. Without the test for empty, size() - 1 would wrap and store
    // 255 cells.
    Bytes def{static_cast<uint8_t>(boundaries.empty() ? 0 : boundaries.size() - 1)};
    for (const int16_t b : boundaries) Put16(def, static_cast<uint16_t>(b));
    def.resize(def.size() + descriptors, 0);
    Bytes out;
    Put16(out, 0xD608);
    // The stored length is one more than the bytes that follow it: two cells without descriptors
    // take 1 + 3 * 2 = 7 bytes, stored as 8.
    Put16(out, static_cast<uint32_t>(def.size() + 1));
    out.insert(out.end(), def.begin(), def.end());
    return out;
}

namespace {

// Text starts here, past the highest FIB field written below, which ends at 0x22A + 8 = 562.
constexpr uint32_t kFcMin = 1024;

// Overwrites bytes in place without growing the buffer, so at + 1 must already lie inside it.
void Set16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(Bytes& b, size_t at, uint32_t v) {
    Set16(b, at, v & 0xFFFF);
    Set16(b, at + 2, v >> 16);
}

// Where each character's bytes lie in "WordDocument", and the pieces that say so.
struct Layout {
    std::vector<uint32_t> fcs;  // per character, plus one past the last
    Bytes pieceTable;           // the CLX; empty without pieces
};

// Appends the text to word, which must be exactly kFcMin bytes long on entry because the first
// piece's offset is fixed to that value. The 8-bit path indexes the converted string by character
// and so counts on one byte per UTF-16 unit.
Layout PlaceText(const DocSpec& spec, Bytes& word) {
    Layout l;
    const size_t n = spec.text.size();
    const size_t half = spec.pieces == Pieces::Mixed ? n / 2 : n;
    const std::string ansi = UnicodeToAnsi(spec.text);
    const bool wide = spec.pieces == Pieces::Utf16;
    // First part: 8-bit unless all UTF-16.
    for (size_t i = 0; i < half; ++i) {
        l.fcs.push_back(static_cast<uint32_t>(word.size()));
        if (wide) Put16(word, spec.text[i]);
        else word.push_back(static_cast<uint8_t>(ansi[i]));
    }
    // Puts the UTF-16 half on an even offset: six mixed characters put three bytes at 1024 to
    // 1026, a pad at 1027 and the second half at 1028. Odd-length text that is all 8-bit is padded
    // too, so its closing fc includes the pad.
    if (word.size() % 2) word.push_back(0);
    const auto secondStart = static_cast<uint32_t>(word.size());
    for (size_t i = half; i < n; ++i) {
        l.fcs.push_back(static_cast<uint32_t>(word.size()));
        Put16(word, spec.text[i]);
    }
    l.fcs.push_back(static_cast<uint32_t>(word.size()));
    if (spec.pieces == Pieces::None) return l;
    std::vector<std::array<uint32_t, 3>> pieces;  // cp start, cp end, fc
    // An 8-bit piece stores its offset doubled with bit 30 set, here 0x40000800 for 1024. A UTF-16
    // piece stores the plain offset.
    const uint32_t firstFc = wide ? kFcMin : (kFcMin * 2) | 0x40000000u;
    pieces.push_back({0, static_cast<uint32_t>(half), firstFc});
    if (half < n) pieces.push_back({static_cast<uint32_t>(half), static_cast<uint32_t>(n), secondStart});
    Bytes plc;
    // All character positions come first, one more than there are pieces, then one 8-byte
    // descriptor per piece: 16 bytes for one piece, 28 for two.
    for (const auto& p : pieces) Put32(plc, p[0]);
    Put32(plc, pieces.back()[1]);
    for (const auto& p : pieces) {
        Put16(plc, 0);
        Put32(plc, p[2]);
        Put16(plc, 0);
    }
    // The CLX marks its piece table with a 2, followed by the four-byte length of what comes
    // after.
    l.pieceTable.push_back(2);
    Put32(l.pieceTable, static_cast<uint32_t>(plc.size()));
    l.pieceTable.insert(l.pieceTable.end(), plc.begin(), plc.end());
    return l;
}

// One FKP page for the runs, gaps filled with runs without properties; paragraph pages hold
// 13-byte BX entries and an istd before the sprms.
std::array<uint8_t, 512> Fkp(const std::vector<Run>& given, const Layout& l, size_t cpCount, bool paragraph) {
    std::vector<Run> runs;
    int32_t cp = 0;
    for (const Run& r : given) {
        if (r.cpFirst > cp) runs.push_back({cp, r.cpFirst, {}});
        runs.push_back(r);
        cp = r.cpLast;
    }
    if (cp < static_cast<int32_t>(cpCount)) runs.push_back({cp, static_cast<int32_t>(cpCount), {}});
    std::array<uint8_t, 512> page{};
    Bytes b(512, 0);
    const size_t crun = runs.size();
    const size_t entry = paragraph ? 13 : 1;
    // Offsets and entries fill the page from the front, properties from the back, below the run
    // count in byte 511.
    size_t top = 511;
    for (size_t r = 0; r < crun; ++r) {
        Set32(b, 4 * r, l.fcs[static_cast<size_t>(runs[r].cpFirst)]);
        Bytes px;
        if (paragraph) {
            Bytes sprms = runs[r].sprms;
            if (sprms.size() % 2) sprms.push_back(0);
            px.push_back(0);
            // The size is counted in 16-bit words, hence the padding to even: three sprm bytes
            // become four, and with the istd that makes (2 + 4) / 2 = 3.
            px.push_back(static_cast<uint8_t>((2 + sprms.size()) / 2));
            Put16(px, 0);  // istd
            px.insert(px.end(), sprms.begin(), sprms.end());
        } else if (!runs[r].sprms.empty()) {
            // Fills the whole block with the length, then the copy overwrites all but the first
            // byte.
            px.assign(1 + runs[r].sprms.size(), static_cast<uint8_t>(runs[r].sprms.size()));
            std::copy(runs[r].sprms.begin(), runs[r].sprms.end(), px.begin() + 1);
        }
        // A character run without sprms keeps entry 0, meaning no properties. Paragraph runs do
        // not stop here, as their block holds at least the istd.
        if (px.empty()) continue;
        // Blocks start on even offsets because the entry stores half the offset in one byte. A
        // first block of four bytes goes to (511 - 4) rounded down to 506, stored as 253.
        top = (top - px.size()) & ~size_t{1};
        std::copy(px.begin(), px.end(), b.begin() + static_cast<std::ptrdiff_t>(top));
        b[4 * (crun + 1) + entry * r] = static_cast<uint8_t>(top / 2);
    }
    Set32(b, 4 * crun, l.fcs[static_cast<size_t>(runs.back().cpLast)]);
    b[511] = static_cast<uint8_t>(crun);
    std::copy(b.begin(), b.end(), page.begin());
    return page;
}

// The child is closed before its reference is dropped, and BuildDoc adds its streams before it
// closes the container.
void AddStream(GsfOutfile* outfile, const char* name, const Bytes& bytes) {
    GsfOutput* child = gsf_outfile_new_child(outfile, name, FALSE);
    gsf_output_write(child, bytes.size(), bytes.data());
    gsf_output_close(child);
    g_object_unref(child);
}

}  // namespace

// Styles are numbered by their place in the vector, and StyleDef::base refers to that number.
Bytes StyleSheet(const std::vector<StyleDef>& styles) {
    constexpr uint16_t kStshi = 18, kStdBase = 10;
    Bytes out;
    Put16(out, kStshi);
    Put16(out, static_cast<uint32_t>(styles.size()));
    Put16(out, kStdBase);
    out.resize(2 + kStshi, 0);
    for (const StyleDef& s : styles) {
        Bytes std0(kStdBase, 0);
        Set16(std0, 2, 1u | static_cast<uint32_t>(s.base) << 4);  // a paragraph style
        Set16(std0, 4, 2);                                          // two UPXs
        Put16(std0, 1), Put16(std0, 'S'), Put16(std0, 0);           // the name "S"
        // Counts the istd and the sprms but not the pad byte that may follow; the pad only brings
        // the character UPX to an even offset.
        Put16(std0, static_cast<uint32_t>(2 + s.paragraph.size()));
        Put16(std0, 0);  // the istd the paragraph UPX starts with
        std0.insert(std0.end(), s.paragraph.begin(), s.paragraph.end());
        if (std0.size() % 2) std0.push_back(0);
        Put16(std0, static_cast<uint32_t>(s.character.size()));
        std0.insert(std0.end(), s.character.begin(), s.character.end());
        Put16(out, static_cast<uint32_t>(std0.size()));
        out.insert(out.end(), std0.begin(), std0.end());
    }
    return out;
}

Bytes BuildDoc(const DocSpec& spec) {
    // The zeroed header must exist before PlaceText, so that the text lands at kFcMin and the FIB
    // fields can be set in place.
    Bytes word(kFcMin, 0), table;
    const Layout l = PlaceText(spec, word);
    Set16(word, 0, 0xA5EC);
    Set16(word, 2, spec.nFib);
    // Only the flag is set; the text and tables are written the same way either way.
    Set16(word, 0x0A, spec.encrypted ? 0x0100 : 0);
    Set32(word, 0x18, kFcMin);
    Set32(word, 0x1C, l.fcs.back());
    // extraText makes the FIB disagree with the text on purpose: five characters and 3 state a
    // length of 8, and a negative value states fewer.
    Set32(word, 0x4C, static_cast<uint32_t>(spec.text.size() + static_cast<size_t>(spec.extraText)));
    // The offset is taken before the append, so it points at the block's first byte.
    const auto tableEntry = [&](size_t fibAt, const Bytes& bytes) {
        Set32(word, fibAt, static_cast<uint32_t>(table.size()));
        Set32(word, fibAt + 4, static_cast<uint32_t>(bytes.size()));
        table.insert(table.end(), bytes.begin(), bytes.end());
    };
    if (!l.pieceTable.empty()) tableEntry(0x1A2, l.pieceTable);
    if (!spec.styleSheet.empty()) tableEntry(0xA2, spec.styleSheet);
    if (!spec.shapeAnchors.empty() || !spec.drawings.empty()) {
        Set16(word, 0x98, 93);  // a Word 97 FIB's count of (fc, lcb) pairs
        if (!spec.shapeAnchors.empty()) tableEntry(0x1DA, spec.shapeAnchors);
        if (!spec.drawings.empty()) tableEntry(0x22A, spec.drawings);
    }
    // FKP pages go after the text at whole pages.
    const auto binTable = [&](size_t fibAt, const std::vector<Run>& runs, bool paragraph) {
        if (runs.empty()) return;
        // Rounds up to a page boundary: 1030 bytes grow to 1536, so the page number is 3. A length
        // already on a boundary stays.
        word.resize((word.size() + 511) / 512 * 512, 0);
        const auto pn = static_cast<uint32_t>(word.size() / 512);
        const std::array<uint8_t, 512> page = Fkp(runs, l, spec.text.size(), paragraph);
        word.insert(word.end(), page.begin(), page.end());
        Bytes plc;
        // One page describes the whole text, so the bin table holds just the first and last
        // offsets and that page's number.
        Put32(plc, l.fcs.front());
        Put32(plc, l.fcs.back());
        Put32(plc, pn);
        tableEntry(fibAt, plc);
    };
    binTable(0xFA, spec.chars, false);
    binTable(0x102, spec.paragraphs, true);
    if (!spec.sections.empty()) {
        Bytes plc;
        Put32(plc, 0);
        for (const Section& s : spec.sections) Put32(plc, static_cast<uint32_t>(s.cpLast));
        for (const Section& s : spec.sections) {
            // Section properties lie in "WordDocument" after the run pages; only their offsets go
            // into the table stream.
            const auto fcSepx = static_cast<uint32_t>(word.size());
            const Bytes sprm = Sprm(0x3009, s.bkc);
            Put16(word, static_cast<uint32_t>(sprm.size()));
            word.insert(word.end(), sprm.begin(), sprm.end());
            Put16(plc, 0);
            Put32(plc, fcSepx);
            Put16(plc, 0);
            Put32(plc, 0);
        }
        tableEntry(0xCA, plc);
    }
    // Padding comes after the last entry, so no length in the FIB counts it.
    table.resize(std::max<size_t>(table.size(), 16), 0);

    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* outfile = gsf_outfile_msole_new(memory);
    AddStream(outfile, "WordDocument", word);
    if (spec.tableStream) AddStream(outfile, "0Table", table);
    if (!spec.data.empty()) AddStream(outfile, "Data", spec.data);
    // Closing the container completes the compound file in memory, so it has to come before the
    // bytes are read.
    gsf_output_close(GSF_OUTPUT(outfile));
    g_object_unref(outfile);
    // The pointer belongs to the memory output, so the bytes are copied before that object is
    // released.
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    Bytes out(bytes, bytes + gsf_output_size(memory));  // closed with the compound file
    g_object_unref(memory);
    return out;
}

}  // namespace halvora::word::testing
