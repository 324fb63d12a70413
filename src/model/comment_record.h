// The annotation record of a page (TComment): one annotation, form-field widget or parent field,
// with its sub-records, the subtype and name tables and the unit rules. Geometry is in inches from
// the page's top-left corner (x = PDF x / 72, y = (top - PDF y) / 72); appearance matrices, boxes,
// border widths, dash patterns and leader lengths stay in PDF units. Colours are 0x00BBGGRR.
#pragma once

#include "foundation/copy_on_write.h"
#include "foundation/dyna_array.h"
#include "model/page_object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

// One quadrilateral (the corners in /QuadPoints order); inches in annotation records.
struct TTextMark {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    bool operator==(const TTextMark&) const = default;
};

// A kid of a form field: by object number, or by the id of a record made after opening.
struct TComKid {
    int32_t flex = 0;
    int32_t obj = 0;
    int32_t gen = 0;
    bool byflex = false;
    bool operator==(const TComKid&) const = default;
};

// One choice of a list or combo box: export value and display text.
struct TComOpt {
    std::u16string value;
    std::u16string text;
    bool operator==(const TComOpt&) const = default;
};

// One vertex of an ink or polygon annotation, inches relative to the rectangle's corner.
struct TInkPoint {
    float x = 0, y = 0;
    bool operator==(const TInkPoint&) const = default;
};

// Appearance kinds.
inline constexpr int32_t kAppNormal = 0;
inline constexpr int32_t kAppRollover = 1;
inline constexpr int32_t kAppDown = 2;
inline constexpr int32_t kAppAll = 3;  // one written stream standing for all three

// One appearance stream of an annotation: the plain fields, copied by assignment.
struct TComAppearanceFields {
    int32_t kind = kAppNormal;
    std::u16string resources;  // entry text of the stream's /Resources
    std::u16string statename;  // the state name with its slash; empty when there are no states
    bool streamsetted = false;
    bool respossetted = false;
    bool lengthsetted = false;
    bool toread = false;       // made from the file's /AP, still to be read
    int32_t pagenr = 0;        // pseudo page number of the stream's resources (negative)
    int32_t oldobj = 0;
    int32_t respos = 0;
    int32_t length = 0;
    int32_t obj = 0, gen = 0;
    std::vector<uint8_t> stream;  // the decoded bytes
    bool rebuilt = false;      // made or rewritten by the save's appearance pass
    bool filterssetted = false;
    std::vector<std::string> filters;
    std::array<float, 6> matrix{1, 0, 0, 1, 0, 0};
    std::array<float, 4> bbox{};
    int32_t fontpos = 0, xobjectpos = 0, colorspacepos = 0, shadingpos = 0, patternpos = 0, extgstatepos = 0;
    bool fontpossetted = false, xobjectpossetted = false, colorspacepossetted = false;
    bool shadingpossetted = false, patternpossetted = false, extgstatepossetted = false;
    bool operator==(const TComAppearanceFields&) const = default;
};

struct TComAppearance : TComAppearanceFields {
    TDynaArray<ttext> objects;  // the display objects of the stream, PDF units
};

// Subtype numbers (kind).
inline constexpr int32_t kAnnotNone = 0;
inline constexpr int32_t kAnnotText = 1;
inline constexpr int32_t kAnnotFreeText = 2;
inline constexpr int32_t kAnnotStamp = 3;
inline constexpr int32_t kAnnotStrikeOut = 4;
inline constexpr int32_t kAnnotHighlight = 5;
inline constexpr int32_t kAnnotUnderline = 6;
inline constexpr int32_t kAnnotWidget = 7;
inline constexpr int32_t kAnnotLink = 8;
inline constexpr int32_t kAnnotLine = 9;
inline constexpr int32_t kAnnotSquare = 10;
inline constexpr int32_t kAnnotCircle = 11;
inline constexpr int32_t kAnnotPolygon = 12;
inline constexpr int32_t kAnnotPolyLine = 13;
inline constexpr int32_t kAnnotSquiggly = 14;
inline constexpr int32_t kAnnotCaret = 15;
inline constexpr int32_t kAnnotInk = 16;
inline constexpr int32_t kAnnotPopup = 17;

// Icon and stamp names: 0 to 6 text icons, 7 to 20 the standard stamps.
inline constexpr int32_t kNameNote = 2;
inline constexpr int32_t kFirstStampName = 7;

// Annotation flags (/F) and field flags (/Ff) the program reads.
inline constexpr int32_t kFlagHidden = 2;
inline constexpr int32_t kFlagNoView = 32;
inline constexpr int32_t kFfPassword = 0x2000;
inline constexpr int32_t kFfMultiline = 0x1000;
inline constexpr int32_t kFfNoToggleToOff = 0x4000;
inline constexpr int32_t kFfRadio = 0x8000;
inline constexpr int32_t kFfPushButton = 0x10000;
inline constexpr int32_t kFfCombo = 0x20000;

// kind of a /Subtype name (with its slash); 0 when unknown.
int32_t SubtypeNumber(std::string_view subtype);
// The /Subtype name (with its slash) of a kind; empty for 0 and unknown numbers.
std::string_view SubtypeName(int32_t kind);
// name of a /Name (with its slash); -1 when it is none of the table's.
int32_t IconNameNumber(std::string_view name);
std::string_view IconName(int32_t number);

// The texts of a record that links and most markup annotations leave empty: the entries of form
// fields, their scripts and additional actions, border effects and line endings. They are held out
// of line, so that a page of tens of thousands of links does not carry them for every link; copies
// of a record share them until one of the copies changes them.
struct TCommentTexts {
    std::u16string ca;           // /MK /CA: the button caption
    std::u16string mkrest;       // the other /MK entries (icons, captions of other states)
    std::u16string formtype;     // /FT as written
    std::u16string vraw;         // a /V that is no text (an array of choices), as read
    std::u16string vrawshown;    // the text it was read as: vraw is written back while text is this
    std::u16string cscript, kscript, fscript;  // JavaScript of /AA /C, /K, /F
    std::u16string bes;
    std::u16string le;
    std::u16string it;
    std::u16string appearstate;  // entry texts: key first, each token followed by CR LF
    std::u16string aactions;
    std::u16string paction;
    std::u16string drstring;
    std::u16string dastring;
    bool operator==(const TCommentTexts&) const = default;
};

// The plain fields of a record, copied by assignment; TComment adds the owned lists. Members are
// ordered by size, so that the record carries no padding: a page may hold tens of thousands.
struct TCommentFields {
    CopyOnWrite<TCommentTexts> texts;  // read through ->, changed through Edit()
    std::u16string style;        // /BS /S as written
    std::u16string subtype;      // /Subtype as written
    std::u16string dirrest;      // entries no field keeps (and /CA), written back by the writer
    // Every entry but /V, /T and /Kids as the file has them: the bytes of the tokens, each
    // followed by CR LF (a field parent is written back with them).
    std::string dirwokids;
    std::u16string caption;      // /T: the partial field name
    std::u16string text;         // /V or /Contents, whichever comes later
    // The /Rect entry as read and the rectangle it gave: written back while the rectangle is that.
    std::u16string rectraw;
    std::u16string appear;       // the /AP entry as read
    // The on state of a check box or radio button; every record read with an /AP has one.
    std::u16string checkedstate;
    std::u16string dest;
    std::u16string action;
    std::u16string border;
    double date = 0;             // TDateTime: days since 1899-12-30, local time
    std::array<float, 10> d{};   // /BS /D dashes, PDF units
    std::array<float, 4> rectread{};
    std::array<float, 4> lline{};  // /L, inches relative to (x1, y1)
    float caalpha = 0;
    float linkxp = 0, linkyp = 0;
    float bei = 0;
    float lle = 0, llo = 0, ll = 0;  // PDF units
    float lw = 0;                // /BS /W, PDF units
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the rectangle, inches; (x1, y1) top-left
    float ox1 = 0, oy1 = 0, ox2 = 0, oy2 = 0;
    int32_t fontnrpre = 0;
    int32_t fontnrtouse = 0;     // n of the resource name /FontToUse<n>
    int32_t fonttoset = 0;
    int32_t calcorder = 0;       // 1-based position in the form's calculation order, 0 none
    int32_t dcount = 0;
    int32_t flags = 0;
    int32_t oh = 0;
    int32_t quadding = 0;
    int32_t compos = 0;          // position of the "<<" of an inline dictionary (with compossetted)
    int32_t ffflags = 0;
    int32_t rotate = 0;
    int32_t linkmode = 0;
    int32_t linkpage = 0;
    int32_t appobj = 0;
    int32_t popupobj = 0, popupgen = 0;
    int32_t name = 0;
    int32_t kind = 0;
    int32_t comobj = 0, comgen = 0;  // the annotation's object (with comsetted)
    uint32_t bccolor = 0;
    uint32_t textcolor = 0;
    uint32_t bgcolor = 0;
    int32_t popflex = 0;
    int32_t linkflex = 0;
    int32_t flex = 0;
    int32_t parentobj = 0, parentgen = 0;
    uint32_t icolor = 0;
    uint32_t color = 0;
    bool fontnrpreset = false;   // the appearance names a font of the font list: fontnrpre
    bool setfontforcom = false;  // the user chose font fonttoset for the field
    bool mkicon = false;         // /MK names an icon (/I)
    bool textsetted = false;
    bool captionsetted = false;
    bool caalphapresent = false;
    bool colorpresent = false;
    bool istransparent = false;
    bool cscriptissimple = false;
    bool ReadInWasActive = false;
    bool icolorpresent = false;
    bool bspresent = false;
    bool comchanged = false;
    bool compossetted = false;
    bool ischecked = false;
    bool popupsetted = false;
    bool readed = false;         // made from an object reference of the file
    bool comsetted = false;
    bool openit = false;
    // Made for a /Parent reference: a field of the tree that no /Annots array lists.
    bool fromparent = false;
    bool bccolorsetted = false, bgcolorsetted = false;
    bool popupflex = false;
    bool parentsetted = false;
    bool parentflex = false;
    bool selected = false;
    bool operator==(const TCommentFields&) const = default;
};

// The lists only fields and drawn shapes have, held out of line like TCommentTexts.
struct TCommentLists {
    TDynaArray<TComKid> ckids;          // /Kids
    TDynaArray<TComOpt> opts;           // /Opt
    TDynaArray<TInkPoint> ink;          // /InkList or /Vertices points
};

struct TComment : TCommentFields {
    TDynaArray<TTextMark> quads;        // /QuadPoints, inches, page-absolute
    TDynaArray<TComAppearance> apps;    // the appearance streams
    std::unique_ptr<TCommentLists> lists;  // null until one of them gets a record: see ListsOf
};

// The kids, choices and points of a record, empty lists when it has none.
inline const TCommentLists& ListsOf(const TComment& c) {
    static const TCommentLists none;
    return c.lists ? *c.lists : none;
}

// The same lists for a change, made on first use.
inline TCommentLists& EditLists(TComment& c) {
    if (!c.lists) c.lists = std::make_unique<TCommentLists>();
    return *c.lists;
}

// The current local time as a TDateTime; new annotation records are stamped with it.
double NowAsDateTime();

// A new record as every creator makes it: lists empty, date := now.
TComment* AddNewComment(TDynaArray<TComment>& comments);

// Empties a record: its strings, lists, appearance streams and display objects are released.
void FreeAcom(TComment& com);

// The page top that record geometry is measured from: the crop box's top unless it reaches above
// the media box's.
float CommentPageTop(bool croppresent, float croptop, float mediatop);

}  // namespace halvora
