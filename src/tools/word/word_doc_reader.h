// The Word 97-2003 reader's working state and its steps: the FIB, the tables of the table
// stream, the property records the sprms change, and the conversion of each character into the
// document model. One Reader reads one document; every offset and length taken from the file is
// checked against the stream it points into.
#pragma once

#include "tools/word/word_document.h"
#include "tools/word/word_storage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvora::word::doc {

using Input = std::span<const uint8_t>;

// Little-endian values inside a span: false (and the value untouched) past its end.
bool Get16(Input in, size_t at, uint16_t& v);
bool Get32(Input in, size_t at, uint32_t& v);
// The bytes [at, at + n) of in, or none past its end.
std::optional<Input> Slice(Input in, size_t at, size_t n);

struct Fib {
    uint16_t nFib = 0;
    bool fEncrypted = false, fWhichTblStm = false;
    uint32_t fcMin = 0;
    int32_t ccpText = 0, ccpFtn = 0, ccpHdd = 0, ccpAtn = 0, ccpEdn = 0, ccpTxbx = 0;
    // (fc, lcb) pairs of the tables read, in the table stream.
    uint32_t fcStshf = 0, lcbStshf = 0;
    uint32_t fcPlcfSed = 0, lcbPlcfSed = 0;
    uint32_t fcPlcfHdd = 0, lcbPlcfHdd = 0;
    uint32_t fcPlcfBteChpx = 0, lcbPlcfBteChpx = 0;
    uint32_t fcPlcfBtePapx = 0, lcbPlcfBtePapx = 0;
    uint32_t fcSttbfFfn = 0, lcbSttbfFfn = 0;
    uint32_t fcDop = 0, lcbDop = 0;
    uint32_t fcSttbfAssoc = 0, lcbSttbfAssoc = 0;
    uint32_t fcClx = 0, lcbClx = 0;
    uint32_t fcPlfLst = 0, lcbPlfLst = 0;
    uint32_t fcPlfLfo = 0, lcbPlfLfo = 0;
    uint32_t fcPlcSpaMom = 0, lcbPlcSpaMom = 0;  // the main text's shape anchors
    uint32_t fcPlcSpaHdr = 0, lcbPlcSpaHdr = 0;  // the header and footer stories' shape anchors
    uint32_t fcDggInfo = 0, lcbDggInfo = 0;      // the drawings (OfficeArt) and their pictures
};

// The FIB's fixed part; an empty text when it can be used, else why not.
std::string ReadFib(Input word, Fib& fib);

struct Chp {
    bool fBold = false, fItalic = false, fStrike = false, fShadow = false, fSmallCaps = false, fCaps = false;
    bool fVanish = false, fFldVanish = false, fSpec = false, fOle2 = false, fObj = false, fDStrike = false;
    bool fRMarkDel = false, fOutline = false, fHighlight = false;
    uint8_t ico = 0, icoHighlight = 0, kul = 0, iss = 0;
    uint16_t hps = 20, ftc = 0, istd = 10;
    int16_t hpsPos = 0;  // raised (above 0) or lowered text, half-points; not drawn
    uint16_t shd = 0;  // foreground index bits 0-4, background 5-9, pattern 10-15
    int32_t fcPic = -1;
};

struct TabStop {
    int16_t pos = 0;
    uint8_t tbd = 0;  // kind bits 0-2, leader bits 3-5
};

struct Pap {
    uint16_t istd = 0;
    uint8_t jc = 0;
    bool fNoLnn = false, fInTable = false, fTtp = false, fWidowControl = true, fPageBreakBefore = false;
    uint8_t ilvl = 0;
    uint16_t ilfo = 0;
    int32_t dxaLeft = 0, dxaRight = 0, dxaLeft1 = 0;
    int16_t dyaLine = 240, fMultLinespace = 1;
    uint32_t dyaBefore = 0, dyaAfter = 0;
    std::vector<TabStop> tabs;  // sorted by position, at most kMaxTabs
};

struct Sep {
    uint8_t bkc = 2;
    bool fTitlePage = false, fLBetween = false;
    uint16_t ccolM1 = 0;
    uint32_t dxaColumns = 720;
    uint32_t dyaHdrTop = 720, dyaHdrBottom = 720;
    uint32_t xaPage = 12240, yaPage = 15840;
    uint32_t dxaLeft = 1800, dxaRight = 1800;
    uint32_t dyaTop = 1440, dyaBottom = 1440;
};

// One level of a list definition (LVL): how its numbers start and look.
struct ListLevel {
    int32_t start = 1;
    uint8_t nfc = 0;  // 0 decimal, 1/2 upper/lower roman, 3/4 upper/lower letter, 22 two digits, 23 bullet, 255 none
    bool legal = false;  // every level's number in decimal
    uint8_t follow = 0;  // after the label: 0 tab, 1 space, 2 nothing
    std::u16string text;  // the number text; a character 0..8 at a place rgbxchNums names is that level's number
    std::array<uint8_t, 9> places{};  // rgbxchNums: 1-based places of the level numbers in text
};

// A list definition (LSTF and its levels).
struct ListDefinition {
    int32_t lsid = 0;
    std::vector<ListLevel> levels;  // 1 for a simple list, else 9
};

// A list format override (LFO): the list it formats and the levels it restarts.
struct ListOverride {
    int32_t lsid = 0;
    std::array<std::optional<int32_t>, 9> startAt;
};

// The label a number of the level takes in its format ("iv", "D", "07").
std::u16string FormatListNumber(int32_t n, uint8_t nfc);

// The list tables: definitions, overrides, and the counters of the numbered paragraphs met.
class ListTables {
public:
    void Read(Input plfLst, Input plfLfo);
    // The label of the next paragraph of list format ilfo (1-based) at level ilvl; counts it.
    // None when the paragraph shows no label; `bullet` tells a bullet from a number, `follow`
    // what comes after the label (ListLevel::follow).
    std::optional<std::u16string> NextLabel(uint16_t ilfo, uint8_t ilvl, bool& bullet, uint8_t& follow);
    bool empty() const { return lists_.empty(); }

private:
    const ListDefinition* Definition(int32_t lsid) const;
    std::vector<ListDefinition> lists_;
    std::vector<ListOverride> overrides_;
    std::vector<bool> overrideUsed_;
    std::vector<std::pair<int32_t, std::array<int32_t, 9>>> counters_;  // per list, 0: not yet counted
};

struct Style {
    bool charStyle = false;
    Pap pap;
    Chp chp;
    Bytes chpx;  // a character style's raw property exceptions
};

// A bin table: the FC boundaries of its pages and a copy of every 512-byte FKP page.
struct BinTable {
    std::vector<uint32_t> fcs;
    std::vector<std::array<uint8_t, 512>> pages;
};

struct Piece {
    uint32_t fc = 0;  // the descriptor's fc, bit 30 included
};

// The operand size of a sprm by its size class: the operand bytes after the code, or -1 when a
// length byte (in data[0]) decides. sprmTDefTable has a two-byte length of its own.
int SprmFixedSize(uint16_t sprm);

// Stream offset and width of the text at cp.
struct TextPos {
    size_t offset = 0;
    bool eightBit = true;
};

// The stream offset of cp: from the last piece whose CP range holds it (both ends included), or
// fcMin + cp, 8-bit, without a piece table. None when no piece holds cp.
std::optional<TextPos> CpToFc(std::span<const int32_t> pieceCps, std::span<const Piece> pieces, uint32_t fcMin, int32_t cp);

// The toggle rule: 0 clears, 1 sets, 128 keeps, 129 inverts, others change nothing.
void ApplyToggle(bool& flag, uint8_t operand);

// Windows colours (red in the low byte) of the colour index, or `fallback` outside 1..16.
uint32_t IcoToColor(int index, uint32_t fallback);
// The percentage a shading pattern lays its foreground over its background with.
double ShadingPercent(int pattern);
// A shading's colour from its 5-bit colour indexes (0 counts as black for the foreground and
// white for the background) and its pattern.
uint32_t MixShadingColor(int foreground, int background, int pattern);
// The room (mm) from a numbered paragraph's first-line start to its text, for a label `width` mm
// wide followed by `follow` (ListLevel::follow) and a space `space` mm wide.
double LabelRoom(const TAbsatz& a, double width, double space, uint8_t follow);

// The six header and footer areas' `onall` values from the title-page and facing-pages flags.
std::array<uint8_t, 6> OnAllOf(bool titlePage, bool facingPages);

// A header or footer distance in mm against the body's margin it lies in: moved to the margin
// minus 13.0628 mm when it comes within 1 mm of it.
double HeaderDistanceMm(double distance, double margin);

inline double TwipsToMm(double twips) { return twips / 1440.0 * 25.39995; }

struct PixelSize {
    int32_t width = 0, height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
// The bitmap a metafile with these bounds (right - left + 1, bottom - top + 1) plays into: the
// bounds, each side cut to `target` (the picture's size on the page at the output resolution)
// when that is given and smaller. None for empty or impossible bounds.
PixelSize MetafilePixels(int64_t boundsWidth, int64_t boundsHeight, PixelSize target);
// The pixels a length in mm covers at `dpi`, at least one.
int32_t PixelsAt(double mm, int32_t dpi);

class Reader {
public:
    explicit Reader(WordDocument& doc) : doc_(doc) {}
    // Reads the document's streams into the model; an empty text when read, else the reason.
    std::string Read(const CompoundFile& file);

    // The steps, public for the tests.
    void ApplySprms(Input grpprl);
    bool ApplySectionAt(int32_t cp);
    void ApplyPageSetup();
    void ResetTableState();
    void HandleDocChar(uint16_t c, int32_t cp);

    Chp chp;
    Pap pap;
    Sep sep, sepDefaults;
    Fib fib;
    bool facingPages = false;
    uint16_t dxaTab = 720;
    std::vector<std::u16string> fonts;
    std::vector<Style> styles;
    std::vector<int32_t> pieceCps;
    std::vector<Piece> pieces;

private:
    // A cell border of the row's definition (BRC80); none unless the document sets one.
    struct CellBorder {
        bool on = false;
        double width = 0;  // points
        uint32_t color = 0;
    };
    // Room between a cell's edges and its text, twips; -1 where the row does not set it.
    struct CellPadding {
        int32_t top = -1, bottom = -1, left = -1, right = -1;
    };
    struct Cell {
        int32_t boundary = -1;
        uint16_t shd = 0;
        std::array<CellBorder, 4> borders{};  // left, top, bottom, right, as the drawing takes them
        CellPadding padding;
    };
    struct Row {
        std::array<Cell, 100> cells{};
        int32_t defined = 0, ended = 0;
        CellPadding padding;  // every cell's, where the cell sets none of its own
        bool aligned = false;  // a cell set to its middle or bottom, which the model does not do
    };

    void ReadFontTable();
    BinTable ReadBinTable(uint32_t fc, uint32_t lcb) const;
    void ReadSectionTable();
    void ReadHeaderPlc();
    void ReadStyleSheet();
    void ReadClx();
    void ReadDop();
    void ReadLists();
    void ReadAssociatedStrings();
    // A paragraph's first character or mark: its page break before and its list label.
    void StartParagraph();
    bool ReadTextRange(int32_t cpFirst, int32_t cpLast);
    bool ReadHeaderFooterStory(int32_t area, int32_t story);
    void ApplyFkpProperties(size_t fc);
    void ApplyFkpPage(const std::array<uint8_t, 512>& page, size_t run, bool paragraph);
    void ApplyTabChange(Input operand);
    void ApplyTableDefinition(Input operand);
    void ApplyTableShading(Input operand);
    void ApplyCellPadding(Input operand, bool wholeRow);

    // Conversion into the model.
    TEinezeile& CurrentLine();
    void AddTextChar(char16_t c);
    void AddBreak(int32_t breakkind);
    void AddTableMark(char16_t c);
    void AddFieldChar(const std::u16string& formula);
    void EndFieldCode();
    void EndTableCell();
    void EndTableRow();
    void FillParagraph(TAbsatz& a);
    TMyFont FontOfChp() const;
    // The model's font index of the current character properties.
    int32_t FontIndex();
    void ReadPicture();
    // The shapes anchored in the main text and the pictures of the drawings.
    void ReadShapes();
    // The picture of the shape anchored at cp, placed at the anchor in the size of its box.
    void ReadFloatingPicture(int32_t cp);
    void AddPictureChar(dib picture, double wmm, double hmm);
    // What the document holds that the model leaves out or shows otherwise: each kind is listed
    // once, in this order, in the document's `notread`.
    enum class Unread : uint8_t {
        Footnotes,
        Endnotes,
        Comments,
        TextBoxes,
        WrapAboveBelow,
        RaisedText,
        CellAlignment,
        FloatingPlace,
        Shapes,
        PictureKinds,
        Count
    };
    void NotRead(Unread kind) { unread_[static_cast<size_t>(kind)] = true; }
    void ListNotRead();

    WordDocument& doc_;
    const Bytes* word_ = nullptr;
    const Bytes* table_ = nullptr;
    const Bytes* data_ = nullptr;
    BinTable chpBins_, papBins_;
    std::vector<int32_t> sedCps_;
    std::vector<uint32_t> sedFcSepx_;
    std::vector<int32_t> hddCps_;
    Pap paraStylePap_;
    Chp paraStyleChp_;
    int styleDepth_ = 0;
    // The font looked up last: neighbouring characters mostly share it.
    std::optional<std::pair<TMyFont, int32_t>> lastFont_;
    // Conversion state: the fields open at the current character, innermost last.
    struct Field {
        std::u16string code;
        bool inCode = true;
        std::u16string formula;  // a page field the model numbers itself; its result is dropped
    };
    std::vector<Field> fields_;
    Row row_;
    ListTables lists_;
    bool paraStart_ = true;  // the next character begins a paragraph
    std::optional<std::u16string> paraLabel_;
    bool paraBullet_ = false;
    uint8_t paraFollow_ = 0;
    std::optional<double> paraLabelRoom_;
    std::optional<std::pair<int32_t, int32_t>> cellPara_;  // line and character of the cell's last 13
    // Shapes: anchor CP -> shape id and box (twips); shape id -> picture (1-based BStore entry);
    // the BStore entries (FBSE records) in the table stream.
    struct Anchor {
        int32_t cp = 0;
        uint32_t spid = 0;
        int32_t left = 0, top = 0, width = 0, height = 0;
        // The FSPA's bits: 1-2 horizontal position from (0 margin, 1 page, 2 column), 3-4
        // vertical (0 margin, 1 page, 2 paragraph), 5-8 text wrapping (1 above and below, 3 none),
        // 9-12 the sides text wraps on (0 both).
        uint16_t flags = 0;
    };
    std::vector<Anchor> anchors_;
    // A picture frame anchored to the current body line, placed as the anchor says.
    void AddPictureFrame(dib picture, const Anchor& anchor);
    // Whether a picture that moves with its paragraph can stand as a frame beside its text.
    bool FlowsBesideFrame(const Anchor& anchor) const;
    int32_t nextAnchor_ = 100;  // the anchor identifiers given to body lines, from 100 up
    std::array<bool, static_cast<size_t>(Unread::Count)> unread_{};
    std::vector<std::pair<uint32_t, uint32_t>> shapePictures_;
    // A shape's position origins from its properties (posrelh, posrelv), -1 where unset.
    struct ShapePlace {
        uint32_t spid = 0;
        int32_t relh = -1, relv = -1;
    };
    std::vector<ShapePlace> shapePlaces_;
    std::vector<Input> bstore_;
};

}  // namespace halvora::word::doc
