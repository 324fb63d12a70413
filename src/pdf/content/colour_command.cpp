/*
 * Builds the content stream operators for colours, opacity and picture placement, and splices a
 * new picture into pages. AddNewPic gets a graphics state name from AddGState and a matrix from
 * NewPictureMatrixText, then rewrites the content of each target page and marks page and document
 * as changed. getColorCommand works apart from that path. The shared state is in the document:
 * objectedit supplies the conversion flags and opacities, and GStates holds the records whose
 * names the content refers to.
 */
#include "pdf/content/colour_command.h"

#include "pdf/content/content_splice.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace halvora {

namespace {

std::string N(float v) { return FloatToStrPlain(v); }

std::string Component(uint32_t byte) { return N(static_cast<float>(byte) / 255.0f); }

std::u16string ToUtf16(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

// Red is in the lowest byte of color. The flags are tested in order and the first one set decides
// the result; gross selects the uppercase, stroking operator.
std::string getColorCommand(DocumentState& doc, uint32_t color, bool gross) {
    const ObjectEditState& e = doc.objectedit;
    const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    uint8_t c = 0, m = 0, y = 0, k = 0;
    doc.colour.RGBTOCMYK(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), c, m, y, k);
    // The weights add up to 100, so the result stays within 0 to 255: red 255, green 128, blue 0
    // gives 152.
    const int32_t grey = static_cast<int32_t>((30 * r + 59 * g + 11 * b) / 100);
    const std::string greyop = gross ? " G" : " g";
    if (e.tocalrgb) return Component(r) + " " + Component(g) + " " + Component(b) + (gross ? " SC" : " sc");
    // Ink amounts run opposite to grey levels, hence the inversion: full black ink, k = 255, gives
    // level 0, which is black.
    if (e.toblack) return Component(255u - k) + greyop;
    if (e.toyellow) return Component(255u - y) + greyop;
    if (e.tomagenta) return Component(255u - m) + greyop;
    if (e.tocyan) return Component(255u - c) + greyop;
    // A grey equal to the threshold becomes black.
    if (e.toblackwhite) return (grey > e.toblackwhitetreshold ? "1" : "0") + greyop;
    if (e.tograyscale) return Component(static_cast<uint32_t>(grey)) + greyop;
    if (e.UseCMYK) {
        return Component(c) + " " + Component(m) + " " + Component(y) + " " + Component(k) + (gross ? " K" : " k");
    }
    return Component(r) + " " + Component(g) + " " + Component(b) + (gross ? " RG" : " rg");
}

std::string AddGState(DocumentState& doc, float salpha0, float alpha0) {
    // A record added here earlier with the same two opacities is reused. Exact float comparison
    // works for AddNewPic because equal percentages divided by 100 give equal values.
    for (const TGStateRec& s : doc.GStates) {
        if (s.isnew && s.pages.count > 0 && s.alpha == alpha0 && s.salpha == salpha0) {
            const std::u16string& name = s.pages[0].name;
            return {name.begin(), name.end()};
        }
    }
    std::string name;
    // Takes the lowest number free among the names of the existing records on any page: with
    // /ExtG0 and /ExtG2 in use, the result is /ExtG1.
    for (uint32_t n = 0;; ++n) {
        name = "/ExtG" + std::to_string(n);
        const std::u16string wide = ToUtf16(name);
        const bool taken = std::any_of(doc.GStates.begin(), doc.GStates.end(), [&](const TGStateRec& s) {
            return std::any_of(s.pages.begin(), s.pages.end(), [&](const TPicPage& p) { return p.name == wide; });
        });
        if (!taken) break;
    }
    TGStateRec* s = doc.GStates.Add();
    s->salpha = salpha0;
    s->alpha = alpha0;
    s->isnew = true;
    TPicPage* entry = s->pages.Add();
    entry->page = 0;
    entry->name = ToUtf16(name);
    return name;
}

std::string NewPictureMatrixText(const NewPicture& p) {
    const double theta = p.angledeg * std::numbers::pi / 180.0;
    const double w = p.picright - p.picleft;
    const double h = p.pictop - p.picbottom;
    // An image fills the unit square, so (a, b) is its rotated width edge and (c, d) its rotated
    // height edge; xs and ys are the four corners before the shift.
    const double a = w * std::cos(theta), b = w * std::sin(theta), c = -h * std::sin(theta), d = h * std::cos(theta);
    const std::array<double, 4> xs{0, a, c, a + c};
    const std::array<double, 4> ys{0, b, d, b + d};
    const auto [minx, maxx] = std::minmax_element(xs.begin(), xs.end());
    const auto [miny, maxy] = std::minmax_element(ys.begin(), ys.end());
    const double bw = p.specialrotation ? h : w;
    const double bh = p.specialrotation ? w : h;
    // The shift puts the centre of the rotated bounding box on the centre of the target box. For a
    // rectangle from (100,50) to (300,150) at 90 degrees, e is 250 and f is 0. With
    // specialrotation the target box has its sides swapped, giving 200 and 50, which keeps the
    // lower left corner at (100,50).
    const double e = p.picleft + bw / 2 - (*minx + (*maxx - *minx) / 2);
    const double f = p.picbottom + bh / 2 - (*miny + (*maxy - *miny) / 2);
    std::string s;
    for (const double v : {a, b, c, d, e, f}) s += FloatToStrFixed2(static_cast<float>(v)) + " ";
    return s + "cm";
}

bool AddNewPic(DocumentState& doc, const NewPicture& p) {
    if (p.picleft == p.picright || p.pictop == p.picbottom) return false;
    const int32_t current = CurrentPageNumber(doc);
    // Tested before AddGState, so a refusal adds no graphics state record. The current page must
    // be editable even when allpages is set.
    if (!PageToEdit(doc, current)) return false;
    const std::string g = AddGState(doc, static_cast<float>(doc.objectedit.SOpa) / 100.0f,
                                    static_cast<float>(doc.objectedit.FOpa) / 100.0f) +
                          " gs";
    const std::string m = NewPictureMatrixText(p);
    const std::string d = p.name + " Do";
    const auto lines = [](std::initializer_list<std::string> list) {
        std::string s;
        for (const std::string& l : list) s += l + "\r\n";
        return s;
    };
    std::string front;
    std::string back;
    // Behind the page, the picture comes first within its own q and Q. In front, the old content
    // is wrapped instead, so its matrix, clip and colours do not carry over to the picture.
    if (p.inback) {
        front = lines({"\rq", g, m, d, "\rQ"});
    } else {
        front = lines({"\rq"});
        back = lines({"\rQ", g, m, d});
    }
    const auto place = [&](int32_t pagenr) {
        TPageRec* page = PageToEdit(doc, pagenr, false);
        if (!page) return;
        std::string f = front;
        std::string b = back;
        if (!p.inback) {
            // The picture is drawn after the old content: close what it leaves open, and give
            // its stray Q a q of their own so that they cannot end the wrapping q.
            const SaveRestoreBalance bal = SaveRestoreBalanceOf(doc, PageContent(*page));
            // Old content "Q 0 g q" has one stray and one open, giving q q Q 0 g q Q Q before the
            // picture: the inner q absorbs the stray Q and the outer pair stays matched.
            for (int32_t i = 0; i < bal.stray; ++i) f = "q\r\n" + f;
            for (int32_t i = 0; i < bal.open; ++i) b = "\r\nQ" + b;
        }
        ContentBuilder out;
        out.Append(f);
        out.Append(PageContent(*page));
        out.Append(b);
        StoreContent(*page, out.Take());
        page->interpreted = false;
        page->needsrepaint = true;
    };
    if (p.allpages) {
        // A step of at least 1 keeps the loop moving. Starting at page 2 with every third page of
        // 9, it visits 2, 5 and 8.
        const int32_t step = std::max(p.everyxpage, 1);
        for (int64_t k = std::max(p.startpage, 1); k <= static_cast<int64_t>(doc.pages.count); k += step) {
            place(static_cast<int32_t>(k));
        }
    } else {
        place(current);
    }
    if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    SetStateToModified(doc);
    return true;
}

}  // namespace halvora
