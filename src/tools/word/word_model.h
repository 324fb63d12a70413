// The word-processor document model: text areas holding lines of characters with paragraph and
// cell properties, a shared font table and the document's pictures. The reader fills it, the
// layout breaks its lines into pages and the drawing paints what the layout left.
#pragma once

#include "platform/dib/dib.h"
#include "tools/word/gap_vector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvora::word {

// An owned value behind a pointer that copies deeply, so that records stay copyable while the
// rarely used parts take no room in every character.
template <class T>
class ValuePtr {
public:
    ValuePtr() = default;
    explicit ValuePtr(T v) : p_(std::make_unique<T>(std::move(v))) {}
    ValuePtr(const ValuePtr& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    ValuePtr(ValuePtr&&) noexcept = default;
    ValuePtr& operator=(const ValuePtr& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    ValuePtr& operator=(ValuePtr&&) noexcept = default;
    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_.get(); }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }
    void reset() { p_.reset(); }
    T& emplace(T v = T{}) {
        p_ = std::make_unique<T>(std::move(v));
        return *p_;
    }

private:
    std::unique_ptr<T> p_;
};

enum FontStyleBit : uint8_t { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8 };

// Option bits of TMyFont::ops.
enum FontOp : int {
    kOpUnderline = 2,
    kOpUnderlineWords = 4,
    kOpDoubleUnderline = 5,
    kOpShadow = 6,
    kOpOutline = 7,
    kOpSuperscript = 8,
    kOpSubscript = 9,
    kOpSmallCaps = 10,
    kOpCapitals = 11,
    kOpLowerCase = 12,
};

inline bool GettingOps(uint16_t w, int num) { return (w >> num & 1) != 0; }
inline void SettingOps(uint16_t& w, int num, bool setted) {
    w = static_cast<uint16_t>(setted ? w | 1u << num : w & ~(1u << num));
}
inline bool GettingOpsB(uint8_t w, int num) { return (w >> num & 1) != 0; }
inline void SettingOpsB(uint8_t& w, int num, bool setted) {
    w = static_cast<uint8_t>(setted ? w | 1u << num : w & ~(1u << num));
}

struct TTab {
    double tabpos = 0;
    int32_t tabtyp = 0;   // 0 left, 1 centred, 2 right, 3 decimal
    int32_t tabfill = 0;  // 0 none, 1 dashes, 2 dots, 3 line
};

inline constexpr size_t kMaxTabs = 64;

struct TAbsatz {
    uint8_t format = 0;  // 0 left, 1 centred, 2 right, 3 justified
    double zeilenab = 1.0;
    uint8_t zeilenabtyp = 0;  // 0 multiple, 1 at least, 2 exactly
    double abvor = 0, abnach = 0;
    double ezlinks = 0, ezrechts = 0, ezlinksfl = 0;
    double sttab = 12.5;
    std::vector<TTab> tabs;  // at most kMaxTabs
    double aufzez = 6.3;
    uint8_t aufztyp = 0;  // 0 none, 1 bullet, 2 number
    uint8_t aufzprop = 159;
    int32_t aufznummer = 0;
    std::u16string aufzFontName;  // empty: the drawing's default bullet font
    // A numbered paragraph's label as its document's list gives it ("1.2", "(c)"); empty: the
    // counter's number and a full stop.
    std::u16string aufztext;
};

// Index 0 left, 1 top, 2 bottom, 3 right.
struct TCellDesign {
    std::array<double, 4> linew{};
    std::array<uint32_t, 4> linec{};
    std::array<bool, 4> lineon{};
    uint32_t bkcolor = 0xFFFFFF;
    bool transpbk = true;
    // Room between the cell's top and bottom edges and its text, mm.
    double padtop = 0, padbottom = 0;
};

void SetStandardCellDesign(TCellDesign& design);

struct TMyFont {
    uint32_t Color = 0;
    double Size = 12;
    std::u16string Name;
    int32_t Pitch = 0;
    uint8_t Style = 0;  // FontStyleBit
    uint8_t CharSet = 1;
    uint32_t bkcol = 0xFFFFFF, scol = 0x808080, ucol = 0x00FFFF;
    bool transp = true;
    uint16_t ops = 0;
    bool operator==(const TMyFont&) const = default;
};

struct FieldTexts {
    std::u16string feldinhalt;
    std::u16string feldformel;
};

enum CharType : uint8_t { kCharText = 0, kCharPicture = 1, kCharFootnoteRef = 2, kCharFootnoteNumber = 3, kCharField = 4 };

struct Teinzeichen {
    uint8_t typ = kCharText;
    char16_t c = u'a';
    uint16_t dispFootNote = 0;
    uint16_t footnote = 0;
    double w = 0, h = 0;
    int32_t font = 0;
    uint8_t ztabfill = 0;
    uint16_t bildindex = 0;
    uint8_t Bitfields = 0;
    ValuePtr<FieldTexts> field;    // feldinhalt and feldformel of a field character
    ValuePtr<TAbsatz> TempAbsatz;  // a paragraph end inside a cell: the properties after it
    float preaddcx = 0;

    std::u16string_view feldinhalt() const { return field ? std::u16string_view(field->feldinhalt) : std::u16string_view(); }
    std::u16string_view feldformel() const { return field ? std::u16string_view(field->feldformel) : std::u16string_view(); }
};

struct TEinezeile {
    std::vector<Teinzeichen> zeichen;
    int32_t breakkind = 0;  // 0 not ended, 1 paragraph end, 2 line break, 3 page break
    bool tabletop = false, tablebottom = false, tablemiddle = false;
    int32_t tablecols = 1;
    int32_t Tablecol = 0;
    double tablewidthpro = 1.0;
    double tablestartmm = 0, tableendmm = 0;
    TCellDesign design;
    TAbsatz Absatz;
    int32_t anzspalten = 0;
    int32_t spaltenprop = 0;
    double spaltenabst = 12.5;
    int32_t Anker = 0;
    // Layout results.
    double themaxh = 0;
    // The paragraph's space before and after, where this line-row opens or ends a paragraph
    // (the largest of a table row's cells); its continuation lines carry none.
    double spacebefore = 0, spaceafter = 0;
    bool dirty = false;
    double sezx = 0, sezy = 0, aftersezy = 0;
    int32_t thecolumn = 0;
    double startcx = 0, endcx = 0;
    bool firstrow = false, lastrow = false;
    int32_t lastcolumn = 0;
    bool silbentrennung = false;
    bool mark = false;

    int32_t anz() const { return static_cast<int32_t>(zeichen.size()); }
};

using LineList = GapVector<TEinezeile>;

enum FieldKind : uint8_t {
    kBodyArea = 0,
    kHeaderArea = 1,
    kFooterArea = 2,
    kLinkedFrame = 3,
    kTextFrame = 4,
    kEllipseFrame = 5,
    kDiagonalFrame = 6,
    kHorizontalLineFrame = 7,
    kVerticalLineFrame = 8,
    kPictureFrame = 9,
};

struct TFeld {
    double boxleft = 0, boxtop = 0, boxright = 0, boxbottom = 0;
    double randlinks = 25, randoben = 25, randrechts = 25, randunten = 25;
    uint8_t onall = 0;
    uint8_t umfliessen = 1;
    uint8_t verankert = 1;
    int32_t umflussart = 0;
    double abstandy = 3.2, abstandx = 3.2;
    double rahmenbreite = 0;
    uint32_t rahmenfarbe = 0;
    uint32_t hintergrund = 0xFFFFFF;
    uint8_t transparent = 1;
    uint8_t topfrombottom = 0, bottomfrombottom = 1, rightfromright = 1;
    uint8_t feldtyp = kBodyArea;
    int32_t seite = 0;
    int32_t vorgaenger = -1, nachfolger = -1;
    uint8_t proportional = 1;
    LineList zeilen;
    uint8_t markiert = 0;
    uint8_t diagonalrichtung = 0;
    int32_t fussnote = 0;
    bool unclaimed = false, firstonpage = false;
    double offsetx = 0, offsety = 0;
    // offsetx and offsety count from the page's left and top edges rather than from the anchor
    // line's reference point (a picture a document places on the page).
    uint8_t pagex = 0, pagey = 0;
    int32_t ankerid = 0;
    double ankerdx = 0, ankerdy = 0, ankerdist = -1;
    int32_t ankerfeld = 0, ankerzeile = 0;

    int32_t anzzeilen() const { return static_cast<int32_t>(zeilen.size()); }
};

// The text as a font with these option bits shows it: lower case, or a..z in capitals.
std::u16string CasedText(std::u16string text, uint16_t ops);
// The whole point size a font's characters are drawn and measured wide at: reduced for small
// capitals and for super- and subscript, a half to the even neighbour, at least 1.
int32_t ReducedWholeSize(const TMyFont& font);
// Area settings without lines, chain or page: what a continuation or new area copies.
void CopyAreaSettings(const TFeld& from, TFeld& to);

// Which pages an area with `onall` on page `page` shows on.
bool istOnAllPagesGedeckt(uint8_t onall, int32_t page, int32_t y);

}  // namespace halvora::word
