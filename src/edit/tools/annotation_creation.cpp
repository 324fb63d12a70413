/*
 * Builds annotation and form field records from a finished mouse gesture and appends them to the
 * page's comment list. The Create functions answer a bad page with 0, fill a record in inches
 * through the InchScale, and end in Finish, which saves the undo state and marks the document
 * modified. Highlights and text markups are first turned into quads and share AddMarkup. The
 * result is the 1-based place of the main record, so companions such as a note's popup are
 * appended before it and it stays the last in the list.
 */
#include "edit/tools/annotation_creation.h"

#include "annotations/comment_links.h"
#include "annotations/markup_records.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/undo_ring.h"
#include "foundation/utf.h"
#include "pdf/file/pdf_string.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace halvora {

namespace {

constexpr std::pair<std::string_view, ClickTool> kClickTools[] = {
    {"Notiz1", ClickTool::Note},
    {"FreierText1", ClickTool::FreeText},
    {"Stempel1", ClickTool::Stamp},
    {"AnnotationsFormsRectangle1", ClickTool::Rectangle},
    {"AnnotationsFormsEllipse1", ClickTool::Ellipse},
    {"AnnotationsFormsAddformfield1", ClickTool::TextField},
    {"AnnotationsFormsAddcheckbox1", ClickTool::CheckBox},
    {"AddRadioButton", ClickTool::RadioButton},
    {"AnnotationsFormsAddlistbox1", ClickTool::ListBox},
    {"AnnotationsFormsAddcombobox1", ClickTool::ComboBox},
    {"AddPushButton", ClickTool::PushButton},
    {"CommentAddlinkannotation2", ClickTool::Link},
};

// The test against 1 comes first, so the cast never sees a negative number, which would turn into
// a huge one.
bool ValidPage(const DocumentState& doc, int32_t page) {
    return page >= 1 && static_cast<uint32_t>(page) <= doc.pages.count;
}

TPageRec& PageOf(DocumentState& doc, int32_t page) { return doc.pages[static_cast<size_t>(page - 1)]; }

// The common start of every record: appended to the page's list, printable, dated now.
TComment& StartRecord(TDynaArray<TComment>& list, bool printable = true) {
    TComment& c = *AddNewComment(list);
    if (printable) c.flags = 4;
    return c;
}

// A one-inch square at the release point: the markups' quads carry the marked area.
void InchSquareAt(TComment& c, PixelPoint at, const InchScale& sc) {
    c.x1 = sc.X(at.x);
    c.y1 = sc.Y(at.y);
    c.x2 = c.x1 + 1;
    c.y2 = c.y1 + 1;
}

void SetMarkup(TComment& c, int32_t kind, uint32_t colour, const NewAnnotationInputs& in) {
    c.selected = true;
    c.text.clear();
    c.caption = in.author;
    c.captionsetted = true;
    c.name = 2;
    c.kind = kind;
    c.color = colour;
    c.openit = true;
}

// The end of every gesture: one undo state for the page, the document modified.
int32_t Finish(DocumentState& doc, int32_t page, int32_t number) {
    doc.undo.nosaveundo = false;
    SaveForUndo(doc, page);
    SetStateToModified(doc);
    return number;
}

int32_t Count(const TPageRec& p) { return static_cast<int32_t>(p.comments.count); }

// A selected markup record of the quads, with a one-inch square at the release as its rectangle.
int32_t AddMarkup(DocumentState& doc, int32_t page, const std::vector<TTextMark>& quads, int32_t kind, uint32_t colour,
                  PixelPoint at, const InchScale& sc, const NewAnnotationInputs& in) {
    doc.undo.nosaveundo = true;
    TPageRec& p = PageOf(doc, page);
    TComment& c = StartRecord(p.comments);
    for (const TTextMark& q : quads) *c.quads.Add() = q;
    p.acomment = Count(p);
    SetMarkup(c, kind, colour, in);
    InchSquareAt(c, at, sc);
    return Finish(doc, page, Count(p));
}

// The corners run left and right at t, then left and right at b: Quad(1, 2, 3, 4) gives (1, 2),
// (3, 2), (1, 4), (3, 4). MergeTextMarks reads the same order, with points 1 and 3 as the left
// edge.
TTextMark Quad(float l, float t, float r, float b) { return TTextMark{l, t, r, t, l, b, r, b}; }

uint32_t ProgramColour(int32_t c) { return static_cast<uint32_t>(c); }

// Pages turned by a quarter swap the default width and height (stamps excepted), and the
// rectangle moves so that it stays under the click as the page is shown.
void TurnWithPage(TComment& c, int32_t rotate, bool swap) {
    // Brings negative and large angles into 0 to 359: -90 gives -90 + 360 = 270.
    const int32_t r = ((rotate % 360) + 360) % 360;
    float w = c.x2 - c.x1, h = c.y2 - c.y1;
    if (swap && (r == 90 || r == 270)) {
        std::swap(w, h);
        c.x2 = c.x1 + w;
        c.y2 = c.y1 + h;
    }
    // Uses the sizes after the swap. A box 2 wide and 1 high at (3, 3) on a page turned by 90
    // becomes 1 by 2 and moves by 2 in y, so it covers x 3 to 4 and y 1 to 3.
    const float dx = r == 180 || r == 270 ? w : 0, dy = r == 180 || r == 90 ? h : 0;
    c.x1 -= dx, c.x2 -= dx, c.y1 -= dy, c.y2 -= dy;
}

std::pair<float, float> DefaultSize(const DocumentState& doc, ClickTool tool) {
    const TOptions& o = doc.program.options;
    switch (tool) {
        case ClickTool::TextField:
        case ClickTool::PushButton: return {o.predefwidthform, o.predefheightform};
        case ClickTool::CheckBox:
        case ClickTool::RadioButton: return {o.predefwidthcheck, o.predefheightcheck};
        case ClickTool::ComboBox:
        case ClickTool::Link: return {o.predefwidthcombo, o.predefheightcombo};
        case ClickTool::ListBox: return {o.predefwidthlist, o.predefheightlist};
        case ClickTool::Stamp: return {o.predefwidthstamp, o.predefheightstamp};
        default: return {o.predefwidthother, o.predefheightother};
    }
}

// Radio buttons are left out: their field name stands in the /T entry of the parent record, so the
// button's caption is the author.
bool IsFormFieldNamed(ClickTool t) {
    return t == ClickTool::TextField || t == ClickTool::CheckBox || t == ClickTool::ListBox ||
           t == ClickTool::ComboBox || t == ClickTool::PushButton;
}

// Without a link the record keeps the link fields it was created with.
void ApplyLink(TComment& c, const LinkAction* link) {
    if (!link) return;
    c.linkmode = link->linkmode;
    c.linkpage = link->linkpage;
    c.linkxp = link->linkxp;
    c.linkyp = link->linkyp;
    c.action = link->action;
}

}  // namespace

InchScale InchScaleOf(const DocumentState& doc, int32_t page, double z, int32_t s) {
    InchScale sc;
    sc.z = z;
    sc.s = s;
    if (ValidPage(doc, page)) sc.left = doc.pages[static_cast<size_t>(page - 1)].pagebox.x1;
    return sc;
}

std::u16string AuthorCaption(bool addauthor) {
    // Without an author the caption is one space, not an empty string.
    if (!addauthor) return u" ";
    const std::u16string name = LoginName();
    // Cuts the name to 255 UTF-16 units; a shorter one comes back whole.
    return name.substr(0, 255);
}

// Covers the marker's track with overlapping squares of 8 by 8 pixels, one centred on each pixel
// step. A point shared by two segments gets a square from both.
std::vector<TTextMark> MarkerQuads(std::span<const PixelPoint> points, const InchScale& sc) {
    std::vector<TTextMark> quads;
    const auto add = [&](int64_t a, int64_t b) {
        quads.push_back(Quad(sc.X(static_cast<double>(a - 4)), sc.Y(static_cast<double>(b - 4)),
                             sc.X(static_cast<double>(a + 4)), sc.Y(static_cast<double>(b + 4))));
    };
    for (size_t i = 1; i < points.size(); ++i) {
        const int64_t x0 = points[i - 1].x, y0 = points[i - 1].y, x1 = points[i].x, y1 = points[i].y;
        const int64_t dx = x1 - x0, dy = y1 - y0;
        const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
        // Two equal points would lead to a division by zero below; they give one square instead.
        if (steps == 0) {
            add(x0, y0);
            continue;
        }
        // One pixel at a time along the longer axis, both ends included.
        for (int64_t k = 0; k <= steps; ++k) {
            // From (0, 0) to (4, 2) there are 4 steps; y goes 0, 0.5, 1, 1.5, 2 and rounds to 0,
            // 1, 1, 2, 2, so the track has no gaps.
            add(x0 + static_cast<int64_t>(std::llround(static_cast<double>(dx * k) / static_cast<double>(steps))),
                y0 + static_cast<int64_t>(std::llround(static_cast<double>(dy * k) / static_cast<double>(steps))));
        }
    }
    return quads;
}

std::vector<TTextMark> FreeHighlightQuads(float x1, float y1, float x2, float y2, bool rectangular) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (!rectangular) return {Quad(x1, y1, x2, y2)};
    // One strip more than the whole twentieths of an inch keeps each strip below 0.05: a height of
    // 0.5 gives 10 + 1 = 11 strips of about 0.045, and a height of 0 still gives one.
    const auto n = static_cast<int32_t>(std::trunc((y2 - y1) * 20.0)) + 1;
    std::vector<TTextMark> strips;
    for (int32_t c = 0; c < n; ++c) {
        // Both edges are worked out from the index, so a strip ends where the next begins and no
        // rounding error builds up.
        strips.push_back(Quad(x1, y1 + static_cast<float>(c) * (y2 - y1) / static_cast<float>(n), x2,
                              y1 + static_cast<float>(c + 1) * (y2 - y1) / static_cast<float>(n)));
    }
    return strips;
}

// Joins marks that follow each other in the list, so their order counts. With a shift of 0.5,
// marks from 1 to 2, 2 to 3 and 3.25 to 4 give the quads 1.5 to 3.5 and 3.75 to 4.5.
std::vector<TTextMark> MergeTextMarks(std::span<const TTextMark> marks, float shift) {
    std::vector<TTextMark> quads;
    const TTextMark* previous = nullptr;
    for (const TTextMark& m : marks) {
        TTextMark s = m;
        s.x1 += shift, s.x2 += shift, s.x3 += shift, s.x4 += shift;
        // Exactly touching: the mark's left edge is the previous mark's right edge.
        if (previous && m.x1 == previous->x2 && m.x3 == previous->x4 && !quads.empty()) {
            quads.back().x2 = s.x2, quads.back().y2 = s.y2;
            quads.back().x4 = s.x4, quads.back().y4 = s.y4;
        } else {
            quads.push_back(s);
        }
        // Remembers the unshifted mark, as the comparison above works on unshifted edges.
        previous = &m;
    }
    return quads;
}

int32_t CreateMarkerHighlight(DocumentState& doc, int32_t page, std::span<const PixelPoint> points,
                              const InchScale& sc, const NewAnnotationInputs& in) {
    if (!ValidPage(doc, page) || points.empty()) return 0;
    return AddMarkup(doc, page, MarkerQuads(points, sc), 5, ProgramColour(doc.program.defaultcommentcolor5), points.back(),
                     sc, in);
}

int32_t CreateFreeHighlight(DocumentState& doc, int32_t page, PixelPoint start, PixelPoint end, bool rectangular,
                            const InchScale& sc, const NewAnnotationInputs& in) {
    if (!ValidPage(doc, page)) return 0;
    return AddMarkup(doc, page, FreeHighlightQuads(sc.X(start.x), sc.Y(start.y), sc.X(end.x), sc.Y(end.y), rectangular),
                     5, ProgramColour(doc.program.defaultcommentcolor5), end, sc, in);
}

int32_t CreateTextMarkup(DocumentState& doc, int32_t page, std::span<const TTextMark> marks, int32_t kind,
                         PixelPoint release, const InchScale& sc, const NewAnnotationInputs& in) {
    if (!ValidPage(doc, page)) return 0;
    // Without marks no record is made and the result is 0, yet the undo state is saved and the
    // document marked as modified.
    if (marks.empty()) return Finish(doc, page, 0);
    const int32_t colour = kind == 5   ? doc.program.defaultcommentcolor5
                           : kind == 4 ? doc.program.defaultcommentcolor4
                                       : doc.program.defaultcommentcolor6;
    // The page box's left edge is in points and the marks are in inches: an edge at 36 shifts them
    // by 0.5.
    return AddMarkup(doc, page, MergeTextMarks(marks, sc.left / 72.0f), kind, ProgramColour(colour), release, sc, in);
}

int32_t CreateLineAnnotation(DocumentState& doc, int32_t page, PixelPoint start, PixelPoint end, bool arrow,
                             const InchScale& sc, const NewAnnotationInputs& in) {
    if (!ValidPage(doc, page)) return 0;
    doc.undo.nosaveundo = true;
    TPageRec& p = PageOf(doc, page);
    TComment& c = StartRecord(p.comments);
    if (arrow) {
        c.texts.Edit().le = u"/LE[/None/OpenArrow]";
        c.texts.Edit().it = u"/IT/LineArrow";
    }
    c.x1 = sc.X(start.x), c.y1 = sc.Y(start.y), c.x2 = sc.X(end.x), c.y2 = sc.Y(end.y);
    // The ends are held relative to (x1, y1). A line from (5, 1) to (2, 4) starts as 0 0 -3 3;
    // swapping x adds 3 to both x values, and 3 0 0 3 from the new corner (2, 1) are the same two
    // points.
    c.lline[0] = 0, c.lline[1] = 0, c.lline[2] = c.x2 - c.x1, c.lline[3] = c.y2 - c.y1;
    // The rectangle is ordered; the line keeps its direction relative to the new corner.
    if (c.x2 < c.x1) {
        const float old = c.x1;
        std::swap(c.x1, c.x2);
        c.lline[0] += old - c.x1;
        c.lline[2] += old - c.x1;
    }
    if (c.y2 < c.y1) {
        const float old = c.y1;
        std::swap(c.y1, c.y2);
        c.lline[1] += old - c.y1;
        c.lline[3] += old - c.y1;
    }
    // Set to 0, where the markups and CreateAtClick put the new record's number; here the caller
    // learns it from the result alone.
    p.acomment = 0;
    c.text.clear();
    c.caption = in.author;
    c.captionsetted = true;
    c.subtype = u"/Line";
    c.kind = 9;
    c.bspresent = true;
    c.lw = std::max(in.linewidth, 1.0f);
    c.color = in.line;
    c.openit = true;
    return Finish(doc, page, Count(p));
}

int32_t CreatePolyLine(DocumentState& doc, int32_t page, int32_t typ, bool cloud, std::span<const PixelPoint> points,
                       const InchScale& sc, const NewAnnotationInputs& in, std::u16string_view text) {
    if (!ValidPage(doc, page)) return 0;
    doc.undo.nosaveundo = true;
    TPageRec& p = PageOf(doc, page);
    TComment& c = StartRecord(p.comments);
    c.bspresent = true;
    c.lw = std::max(in.linewidth, 1.0f);
    if (!points.empty()) {
        float minx = 9999999, miny = 9999999, maxx = -9999999, maxy = -9999999;
        for (const PixelPoint& pt : points) {
            minx = std::min(minx, sc.X(pt.x)), maxx = std::max(maxx, sc.X(pt.x));
            miny = std::min(miny, sc.Y(pt.y)), maxy = std::max(maxy, sc.Y(pt.y));
        }
        c.x1 = minx, c.y1 = miny, c.x2 = maxx, c.y2 = maxy;
        // Needs the finished rectangle, hence a second pass: the points (2, 3) and (4, 1) give the
        // corner (2, 1) and are stored as (0, 2) and (2, 0).
        for (const PixelPoint& pt : points) *EditLists(c).ink.Add() = TInkPoint{sc.X(pt.x) - c.x1, sc.Y(pt.y) - c.y1};
    }
    p.acomment = 0;
    c.text = std::u16string(text);
    c.textsetted = true;
    c.caption = in.author;
    c.captionsetted = true;
    if (cloud) {
        c.texts.Edit().bes = u"/C";
        c.bei = 2.0f;
        c.texts.Edit().it = u"/IT/PolygonCloud";
    }
    // Any typ other than 12 and 13 is written as ink, while kind keeps the number as given.
    c.subtype = typ == 12 ? u"/Polygon" : typ == 13 ? u"/PolyLine" : u"/Ink";
    c.kind = typ;
    c.color = in.line;
    c.openit = true;
    if (typ == 12) {
        c.icolor = in.fill;
        c.icolorpresent = true;
    }
    return Finish(doc, page, Count(p));
}

// Matches the whole name, case included; nullopt means that the action is not a click tool.
std::optional<ClickTool> ClickToolOf(std::string_view action) {
    for (const auto& [name, tool] : kClickTools) {
        if (name == action) return tool;
    }
    return std::nullopt;
}

LinkAction WebLink(std::u16string_view url) {
    LinkAction a;
    a.linkmode = 2;
    // The escaping keeps a bracket or backslash in the address from upsetting the literal string
    // it is written into.
    a.action = u"/A << /S /URI /URI (" + EscapeLiteralW(url) + u")>>";
    return a;
}

LinkAction LaunchLink(std::u16string_view file) {
    LinkAction a;
    a.linkmode = 2;
    a.action = u"/A << /S /Launch/F <</Type /Filespec /F (" + EscapeLiteralW(file) + u")>>>>";
    return a;
}

// Appends a popup or a radio parent if the tool needs one, then the main record. Its fields start
// from common defaults that the switch overrides per tool, and the rectangle comes last.
int32_t CreateAtClick(DocumentState& doc, int32_t page, ClickTool tool, PixelPoint start, PixelPoint release,
                      const InchScale& sc, const NewAnnotationInputs& in, const LinkAction* link) {
    if (!ValidPage(doc, page)) return 0;
    doc.undo.nosaveundo = true;
    TPageRec& p = PageOf(doc, page);
    const int32_t rotate = p.rotate;
    std::minstd_rand& random = doc.objectedit.namerandom;
    // Drawn before any record is added, as the popup and the radio parent must name a record that
    // is appended after them. Just the note and the radio button store it in flex.
    const int32_t v = getnewflex(p.comments, random);
    const float x = sc.X(release.x), y = sc.Y(release.y);

    int32_t popup = 0;
    if (tool == ClickTool::Note) {
        // The popup comes first; the note names it by popflex, it names the note by linkflex.
        TComment& pop = StartRecord(p.comments, false);
        pop.date = 0;
        pop.rotate = rotate;
        pop.flex = getnewflex(p.comments, random);
        popup = pop.flex;
        pop.kind = 17;
        // 2 by 2 inches, starting 0.6 to the right of the click, which on an unturned page clears
        // the note's square of 0.27.
        pop.x1 = x + 0.6f, pop.y1 = y - 0.5f, pop.x2 = x + 2.6f, pop.y2 = y + 1.5f;
        TurnWithPage(pop, rotate, true);
        pop.subtype = u"/Popup";
        pop.parentsetted = true;
        pop.parentflex = true;
        pop.linkflex = v;
    }
    int32_t parent = 0;
    if (tool == ClickTool::RadioButton) {
        TComment& par = StartRecord(p.comments);
        par.rotate = rotate;
        par.color = ProgramColour(doc.program.defaultcommentcolor);
        par.flex = getnewflex(p.comments, random);
        parent = par.flex;
        par.texts.Edit().formtype = u"/Btn";
        // Gives 50000 to 10049999; a draw of 123 names the field Radiobutton+50123.
        const int32_t n = std::uniform_int_distribution<int32_t>(0, 9999999)(random) + 50000;
        par.dirwokids = "/FT/Btn/Ff 49152/T(Radiobutton+" + std::to_string(n) + ")";
        par.ffflags = 49152;
        // The tie runs both ways: the kid entry names the button by v, and the button names this
        // record through linkflex. If either number changes, both ends must follow.
        TComKid& kid = *EditLists(par).ckids.Add();
        kid.byflex = true;
        kid.flex = v;
    }

    TComment& c = StartRecord(p.comments);
    c.selected = true;
    c.rotate = rotate;
    c.color = ProgramColour(doc.program.defaultcommentcolor);
    p.acomment = Count(p);
    if (tool == ClickTool::Note) {
        c.popupsetted = true;
        c.popupflex = true;
        c.popflex = popup;
        c.flex = v;
    }
    if (tool == ClickTool::CheckBox || tool == ClickTool::RadioButton) {
        c.text = u"/Off";
    } else if (tool != ClickTool::Link && tool != ClickTool::TextField) {
        c.text = doc.translation.LanguageMessage(49);
    }
    c.textsetted = true;
    // The number is the record's place among all of the page's comments: a fourth record becomes
    // Formfieldnr4 even when it is the page's first field.
    c.caption = IsFormFieldNamed(tool) ? u"Formfieldnr" + FromUtf8(std::to_string(Count(p))) : in.author;
    c.captionsetted = true;
    c.name = tool == ClickTool::Stamp ? 7 : 2;
    if (tool == ClickTool::Stamp) c.color = 32768;
    switch (tool) {
        case ClickTool::Ellipse:
        case ClickTool::Rectangle:
            c.kind = tool == ClickTool::Ellipse ? 11 : 10;
            c.bspresent = true;
            c.lw = std::max(in.linewidth, 1.0f);
            c.icolor = in.fill;
            c.icolorpresent = true;
            c.color = in.line;
            c.subtype = tool == ClickTool::Ellipse ? u"/Circle" : u"/Square";
            break;
        case ClickTool::ListBox:
        case ClickTool::ComboBox:
            c.kind = 7;
            c.texts.Edit().formtype = u"/Ch";
            // Besides the default size, this flag is all that sets a combo box apart from a list
            // box here.
            if (tool == ClickTool::ComboBox) c.ffflags |= 131072;
            break;
        case ClickTool::RadioButton:
            c.kind = 7;
            c.parentsetted = true;
            c.flex = v;
            c.parentflex = true;
            c.linkflex = parent;
            // The same value as in the parent's /Ff text and its ffflags; the three belong
            // together.
            c.ffflags = 49152;
            break;
        case ClickTool::PushButton:
            c.kind = 7;
            ApplyLink(c, link);
            c.texts.Edit().formtype = u"/Btn";
            c.ffflags = 65536;
            c.bgcolor = 0xC4C4C4;
            c.bgcolorsetted = true;
            c.texts.Edit().ca = u"Button";
            break;
        case ClickTool::CheckBox:
            c.kind = 7;
            c.texts.Edit().formtype = u"/Btn";
            break;
        case ClickTool::TextField:
            c.kind = 7;
            c.texts.Edit().formtype = u"/Tx";
            break;
        case ClickTool::Link:
            c.kind = 8;
            ApplyLink(c, link);
            c.border = u"/Border [ 0 0 0 [ 4 2 ] ]";
            break;
        default:
            // Free text and stamps pass through here too and get their own kind after the switch.
            c.kind = 1;
            break;
    }
    c.openit = true;
    if (tool == ClickTool::FreeText) {
        c.kind = 2;
        c.colorpresent = true;
    }
    if (tool == ClickTool::Stamp) c.kind = 3;
    c.x1 = x, c.y1 = y;
    if (tool == ClickTool::Note) {
        c.x2 = c.x1 + 0.27f, c.y2 = c.y1 + 0.27f;
    } else {
        const auto [w, h] = DefaultSize(doc, tool);
        c.x2 = c.x1 + w, c.y2 = c.y1 + h;
    }
    // Only rectangles and ellipses use the start point; a click without movement is no drag and
    // gets the default size.
    const bool dragged = (tool == ClickTool::Rectangle || tool == ClickTool::Ellipse) && !(start == release);
    if (dragged) {
        c.x1 = std::min(sc.X(start.x), x), c.x2 = std::max(sc.X(start.x), x);
        c.y1 = std::min(sc.Y(start.y), y), c.y2 = std::max(sc.Y(start.y), y);
    } else {
        // A dragged rectangle skips this, as both its corners come from the pointer. A stamp keeps
        // its width and height on a turned page but is still moved.
        TurnWithPage(c, rotate, tool != ClickTool::Stamp);
    }
    return Finish(doc, page, Count(p));
}

}  // namespace halvora
