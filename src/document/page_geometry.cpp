// Boxes and one prefixed "cm" line per command.
#include "document/page_geometry.h"

#include "document/cleanup.h"
#include "document/page_list.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/matrix_transformation.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/undo_ring.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace halvora {

namespace {

// PDF numbers have no exponent form, so the value is written in fixed point. The longest finite
// double needs 309 digits before the point, and with sign, point, 20 decimals and the closing zero
// it still fits the 400 characters.
std::string Fixed20(double v) {
    char text[400];
    std::snprintf(text, sizeof text, "%.20f", v);
    return text;
}

// Takes the 1-based page number. Callers that change boxes test the result first, because a null
// page must stay wholly as it was.
TPageRec* DecodedPage(DocumentState& doc, int32_t apag) { return PageToEdit(doc, apag, true); }

// Scales the coordinates and not just the size, as the content is scaled about the origin too: a
// box from 10 to 110 at factor 0.5 becomes 5 to 55 and keeps its place around the content.
void ScaleBox(TPageBox& b, double f) {
    b.x1 = static_cast<float>(b.x1 * f);
    b.y1 = static_cast<float>(b.y1 * f);
    b.x2 = static_cast<float>(b.x2 * f);
    b.y2 = static_cast<float>(b.y2 * f);
}

// One inch and 25.4 millimetres both give 72 points.
double Points(double v, bool inches) { return inches ? v * 72 : v / kMoveMillimetresPerInch * 72; }

void DropView(TPageRec& page) {
    page.pixwidth = 0;
    page.needsrepaint = true;
}

}  // namespace

std::string ScalePrefix(double f) { return Fixed20(f) + " 0 0 " + Fixed20(f) + " 0 0 cm\r\n"; }

// A pure translation in points. The line break at the end keeps the operator apart from the first
// token of the old content.
std::string MovePrefix(double dx, double dy) { return "1 0 0 1 " + Fixed20(dx) + " " + Fixed20(dy) + " cm\r\n"; }

// The new line stands before those of earlier commands, so it acts on their result in page units:
// a move made after a 50 percent scale is not halved. There is no q/Q pair around it, so the
// matrix holds for the content that follows.
bool PrefixPageContent(DocumentState& doc, int32_t apag, const std::string& line) {
    TPageRec* page = DecodedPage(doc, apag);
    if (page == nullptr) return false;
    // The buffer may be longer than the content in use, and contentlen may be negative; only the
    // valid part is copied.
    const size_t used = std::min(page->content.size(), static_cast<size_t>(std::max(page->contentlen, 0)));
    std::vector<uint8_t> content(line.begin(), line.end());
    content.insert(content.end(), page->content.begin(), page->content.begin() + static_cast<std::ptrdiff_t>(used));
    StoreContent(*page, std::move(content));
    DropView(*page);
    // Interpretation takes the 0-based index, while apag counts from 1. It must follow
    // StoreContent, or the old content would be read again.
    InterpretPageAgain(doc, apag - 1);
    SetStateToModified(doc);
    return true;
}

bool PageScale(DocumentState& doc, int32_t apag, double percent) {
    // Tested before the boxes are touched, since the test inside PrefixPageContent would come
    // after they were scaled. Writing the comparison negated also turns away NaN.
    if (DecodedPage(doc, apag) == nullptr || !(percent > 0)) return false;
    const double f = percent / 100;
    TPageRec& page = doc.pages[static_cast<size_t>(apag - 1)];
    ScaleBox(page.mediabox, f);
    ScaleBox(page.cropbox, f);
    return PrefixPageContent(doc, apag, ScalePrefix(f));
}

bool PageMove(DocumentState& doc, int32_t apag, double x, double y, bool inches) {
    // The y axis of a PDF page points up while the dialog counts downwards, hence the sign: one
    // inch down becomes a shift of -72.
    return PrefixPageContent(doc, apag, MovePrefix(Points(x, inches), -Points(y, inches)));
}

int32_t AddCropMargin(DocumentState& doc, double x, double y, bool inches) {
    const double mx = Points(x, inches), my = Points(y, inches);
    int32_t changed = 0;
    for (uint32_t n = 1; n <= doc.pages.count; ++n) {
        // A page that cannot be edited is left out before its boxes change, and the loop goes on
        // with the next one.
        if (DecodedPage(doc, static_cast<int32_t>(n)) == nullptr) continue;
        TPageRec& page = doc.pages[n - 1];
        if (!page.croppresent) {
            // Copied before the media box grows below, so the crop box starts from the old page
            // size.
            page.cropbox = page.mediabox;
            page.croppresent = true;
        }
        page.cropbox.x1 = static_cast<float>(page.cropbox.x1 + mx);
        page.cropbox.y1 = static_cast<float>(page.cropbox.y1 + my);
        page.mediabox.x2 = static_cast<float>(page.mediabox.x2 + 2 * mx);
        page.mediabox.y2 = static_cast<float>(page.mediabox.y2 + 2 * my);
        // The bool counts as 0 or 1.
        changed += PrefixPageContent(doc, static_cast<int32_t>(n), MovePrefix(mx, my));
    }
    return changed;
}

namespace {

// The box around every object of page p in points; nullopt without objects. The boxes are taken
// at a fine zoom, so that view pixels cost less than a tenth of a point.
std::optional<TPageBox> ObjectsBox(DocumentState& doc, int32_t p) {
    // Zoom and filter belong to the user's view and are put back before each return. The selection
    // is not kept: it is empty afterwards. The select commands get no page number, so p must
    // already be the page they work on, which the caller arranges with InterpretForSelection.
    const double zoomed = doc.view.zoomed;
    const SelectFilter filter = doc.objectedit.filter;
    doc.view.zoomed = 1000;
    doc.objectedit.filter = SelectFilter::All;
    EditSelectnothing1Click(doc);
    EditSelectall1Click(doc);
    const std::optional<ViewBox> box = SelectionBox(doc);
    EditSelectnothing1Click(doc);
    // Must be taken while the zoom is still 1000, because the box is in view pixels of that zoom;
    // after the reset the conversion to points would be wrong.
    const ViewGeometry v = PageViewOf(doc, p);
    doc.view.zoomed = zoomed;
    doc.objectedit.filter = filter;
    if (!box) return std::nullopt;
    // View y grows downwards and page y upwards, so the largest view y gives the lower edge y1.
    return TPageBox{PageX(v, static_cast<float>(box->minx)), PageY(v, static_cast<float>(box->maxy)),
                    PageX(v, static_cast<float>(box->maxx)), PageY(v, static_cast<float>(box->miny))};
}

}  // namespace

int32_t CenterAllActionExecute(DocumentState& doc) {
    const double current = doc.view.pageed;
    int32_t moved = 0;
    for (int32_t p = 1; p <= static_cast<int32_t>(doc.pages.count); ++p) {
        // Done before the page is interpreted, so that the interpretation needed next is not
        // thrown away.
        DropInterpretationsWhenMany(doc);
        if (!InterpretForSelection(doc, p)) continue;
        const std::optional<TPageBox> box = ObjectsBox(doc, p);
        if (!box) continue;
        // The middle of the page box, wherever its corner lies.
        const TPageBox& pb = doc.pages[static_cast<size_t>(p - 1)].pagebox;
        // Middle of the page minus middle of the objects: a page box from 0 to 600 with objects
        // from 100 to 300 gives 300 - 200 = 100 points to the right.
        const double tx = (double{pb.x1} + pb.x2) / 2 - (double{box->x1} + box->x2) / 2;
        const double ty = (double{pb.y1} + pb.y2) / 2 - (double{box->y1} + box->y2) / 2;
        // A page already centred within a hundredth of a point gets no line, so repeating the
        // command does not pile up prefixes.
        if (std::fabs(tx) < 0.01 && std::fabs(ty) < 0.01) continue;
        if (PrefixPageContent(doc, p, MovePrefix(tx, ty))) ++moved;
    }
    doc.view.pageed = current;
    return moved;
}

PageResizeValues PageSizeValuesOf(const TPageRec& page, double k) {
    PageResizeValues v;
    const TPageBox& m = page.mediabox;
    v.width = (m.x2 - m.x1) / k;
    v.height = (m.y2 - m.y1) / k;
    v.left = m.x1 / k;
    v.bottom = m.y1 / k;
    // Without a crop box the crop fields show the media box, which gives the dialog a sensible
    // start if the user switches cropping on.
    const TPageBox& c = page.croppresent ? page.cropbox : page.mediabox;
    v.usecrop = page.croppresent;
    v.cropwidth = (c.x2 - c.x1) / k;
    v.cropheight = (c.y2 - c.y1) / k;
    v.cropleft = c.x1 / k;
    v.cropbottom = c.y1 / k;
    return v;
}

// All lengths in v are multiplied by k to get points; w0 is in the same unit as the widths. The
// zoom is worked out once, so each listed page gets the same factor whatever its own width was.
void ChangeSize(DocumentState& doc, const std::vector<int32_t>& pages, PageResizeValues v, double k, double w0) {
    if (v.proportional && w0 != 0) {
        // New width against old: 8.5 to 17 gives 200 percent. A zero w0 or a result that is not
        // finite leaves the zoom that was typed in.
        const double zoom = (v.usecrop ? v.cropwidth : v.width) * 100 / w0;
        if (std::isfinite(zoom)) v.zoom = zoom;
    }
    const auto f = static_cast<float>(v.zoom / 100);
    for (const int32_t p : pages) {
        // Test first: a page that cannot take the zoom keeps its boxes too.
        if (DecodedPage(doc, p) == nullptr) continue;
        TPageRec& page = doc.pages[static_cast<size_t>(p - 1)];
        // The dialog holds corner and size, the box holds two corners: left 0 and width 8.5 at k =
        // 72 give x1 = 0 and x2 = 612.
        page.mediabox = {static_cast<float>(v.left * k), static_cast<float>(v.bottom * k),
                         static_cast<float>((v.left + v.width) * k), static_cast<float>((v.bottom + v.height) * k)};
        page.cropbox = {static_cast<float>(v.cropleft * k), static_cast<float>(v.cropbottom * k),
                        static_cast<float>((v.cropleft + v.cropwidth) * k), static_cast<float>((v.cropbottom + v.cropheight) * k)};
        page.croppresent = v.usecrop;
        if (v.zoom != 100) {
            const std::string fs = FloatToStrPlain(f);
            PrefixPageContent(doc, p, fs + " 0 0 " + fs + " 0 0 cm\r\n");
        } else {
            // Without a zoom the content stays and PrefixPageContent is not run, so the page is
            // handed to the undo store here.
            SaveForUndo(doc, p);
        }
    }
    SetStateToModified(doc);
}

}  // namespace halvora
