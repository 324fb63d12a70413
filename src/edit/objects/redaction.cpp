#include "edit/objects/redaction.h"

#include "edit/objects/picture_maintenance.h"
#include "pdf/content/content_splice.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/new_shapes.h"
#include "edit/objects/path_editing.h"
#include "edit/objects/selection.h"
#include "edit/objects/text_position.h"
#include "edit/text/string_rewriting.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/page_first_use.h"
#include "model/modified_state.h"
#include "pdf/writer/annotation_objects_writer.h"
#include "pdf/writer/inline_image_rewrite.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_draw.h"
#include "pdf/content/inline_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string_view>

namespace halvora {
namespace {

using Point = std::array<double, 2>;
using Quad = std::array<Point, 4>;

// Whether the convex quad and the box (left, bottom, right, top) share more than an edge: no axis
// of the box or of the quad's edges separates them.
bool QuadMeetsBox(const Quad& q, const TBox& box) {
    const auto separated = [&](double nx, double ny) {
        double qmin = 1e300, qmax = -1e300, bmin = 1e300, bmax = -1e300;
        for (const Point& p : q) {
            const double d = p[0] * nx + p[1] * ny;
            qmin = std::min(qmin, d);
            qmax = std::max(qmax, d);
        }
        for (const Point p : {Point{box[0], box[1]}, Point{box[2], box[1]}, Point{box[2], box[3]}, Point{box[0], box[3]}}) {
            const double d = p[0] * nx + p[1] * ny;
            bmin = std::min(bmin, d);
            bmax = std::max(bmax, d);
        }
        return qmax <= bmin || bmax <= qmin;
    };
    if (separated(1, 0) || separated(0, 1)) return false;
    for (size_t i = 0; i < 4; ++i) {
        const Point& a = q[i];
        const Point& b = q[(i + 1) % 4];
        const double nx = a[1] - b[1], ny = b[0] - a[0];
        if ((nx != 0 || ny != 0) && separated(nx, ny)) return false;
    }
    return true;
}

Point Map(const TMatrixx& m, double x, double y) { return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]}; }

// The unit square (a picture) or a form's box mapped onto the page.
Quad MappedBox(const TMatrixx& m, const TBox& b) {
    return {Map(m, b[0], b[1]), Map(m, b[2], b[1]), Map(m, b[2], b[3]), Map(m, b[0], b[3])};
}

TBild* PictureOf(DocumentState& doc, const ttext& t) {
    if (t.bildnr < 0 || static_cast<uint32_t>(t.bildnr) >= doc.pictures.bilder.count) return nullptr;
    return &doc.pictures.bilder[static_cast<size_t>(t.bildnr)];
}

bool IsForm(DocumentState& doc, const ttext& t) {
    const TBild* b = t.objtyp == kObjPicture ? PictureOf(doc, t) : nullptr;
    return b && b->isform;
}

// A form still drawn by its name (one split into the content keeps a record without bytes) whose
// box meets the area; a form without a box counts as meeting it.
bool FormMeetsArea(DocumentState& doc, const ttext& t, const TBox& area) {
    if (t.streamend <= t.streampos) return false;
    const TBild& b = *PictureOf(doc, t);
    if (b.bbox[0] == b.bbox[2] || b.bbox[1] == b.bbox[3]) return true;
    // The record holds the matrix in force where the form is drawn; the form's own comes first.
    return QuadMeetsBox(MappedBox(multiplicateMatrix(b.matrix, t.matrix0), b.bbox), area);
}

std::string Narrow(std::u16string_view s) { return ToUtf8(s); }

std::string PictureName(const TBild& b, int32_t pageindex) {
    std::u16string name = b.toincludename;
    for (const TPicPage& p : b.picpages)
        if (p.page == pageindex) name = p.name;
    return name.empty() ? std::string("a picture") : Narrow(name);
}

GlyphReach ReachOf(const DocumentState& doc, const ttext& t) {
    GlyphReach reach;
    if (t.fontnr < 0 || static_cast<uint32_t>(t.fontnr) >= doc.fontrecords.fonts.count) return reach;
    const TPDFFont& f = doc.fontrecords.fonts[static_cast<uint32_t>(t.fontnr)];
    reach.descent = f.descent;
    // A Type3 glyph is as tall as the font box mapped by the font matrix, times the size: a font
    // drawn in units of one point at size 0.24 has glyphs far taller than 0.24 points.
    if (f.fontsubtype == 3 && f.hasfontmatrix) {
        const double share = std::abs(static_cast<double>(f.bboxheight) * f.fontmatrix[3]);
        if (std::isfinite(share) && share > 1) reach.height = static_cast<float>(share);
    }
    return reach;
}

// Disables undo states for the interpretations between a command's start and its last step.
class NoUndoStates {
public:
    explicit NoUndoStates(DocumentState& doc) : flag_(doc.interp.donotsaveundointerpret), old_(flag_) { flag_ = true; }
    ~NoUndoStates() { flag_ = old_; }
    NoUndoStates(const NoUndoStates&) = delete;
    NoUndoStates& operator=(const NoUndoStates&) = delete;

private:
    bool& flag_;
    bool old_;
};

// The end (one past) of the string or other single value that starts at i; i when none does.
size_t ValueEnd(std::span<const uint8_t> c, size_t i) {
    if (i >= c.size()) return i;
    if (c[i] == '(') {
        int depth = 0;
        for (size_t k = i; k < c.size(); ++k) {
            if (c[k] == '\\') {
                ++k;
            } else if (c[k] == '(') {
                ++depth;
            } else if (c[k] == ')' && --depth == 0) {
                return k + 1;
            }
        }
        return i;
    }
    if (c[i] == '<' && i + 1 < c.size() && c[i + 1] != '<') {
        for (size_t k = i + 1; k < c.size(); ++k)
            if (c[k] == '>') return k + 1;
    }
    return i;
}

// The range of the nearest "/ActualText" entry (key and string) in front of position before, in
// the span still open there.
std::optional<ContentReplacement> ActualTextBefore(std::span<const uint8_t> c, int32_t before) {
    static constexpr std::string_view kKey = "/ActualText";
    const auto end = static_cast<size_t>(std::clamp<int64_t>(before, 0, static_cast<int64_t>(c.size())));
    const std::string_view text(reinterpret_cast<const char*>(c.data()), end);
    const size_t key = text.rfind(kKey);
    // A span closed in between is another span: this one's text sits in the resources.
    if (key == std::string_view::npos || text.find("EMC", key) != std::string_view::npos) return std::nullopt;
    size_t v = key + kKey.size();
    while (v < c.size() && c[v] <= ' ') ++v;
    const size_t stop = ValueEnd(c, v);
    if (stop == v) return std::nullopt;
    return ContentReplacement{static_cast<int32_t>(key), static_cast<int32_t>(stop - 1), " "};
}

// The page's text runs (index in texte) in the area with which of their characters lie there.
struct TextHit {
    int32_t index = 0;
    std::vector<bool> removed;
};

std::vector<TextHit> TextsInArea(DocumentState& doc, int32_t n, const TBox& area) {
    std::vector<TextHit> hits;
    for (uint32_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != n || t.objtyp != kObjText || !t.textobj || t.textobj->codetext.empty()) continue;
        std::vector<bool> in = CharactersInArea(t, ReachOf(doc, t), area);
        if (std::find(in.begin(), in.end(), true) != in.end()) hits.push_back({static_cast<int32_t>(i), std::move(in)});
    }
    return hits;
}

// First pass on the fresh records: paths wholly inside the area are cut (their construction and
// painting replaced by "n"), and the /ActualText of every span whose shown text is redacted goes.
// True when the content changed.
bool CutPathsAndActualTexts(DocumentState& doc, TPageRec& page, int32_t n, const TBox& area, bool clippaths,
                            std::vector<std::string>& unredacted) {
    const std::span<const uint8_t> content = PageContent(page);
    std::vector<ContentReplacement> cuts;
    std::set<int32_t> spans;
    for (uint32_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != n || t.objtyp != kObjPath || IsStateMarker(t) || t.issh) continue;
        if (!(t.candeleteasvector || clippaths) || t.setclip != 0) continue;
        Bounds b;
        if (!PathBounds(t, QuadVariant::ReRender, b)) continue;
        if (b.minx < area[0] || b.maxx > area[2] || b.miny < area[1] || b.maxy > area[3]) continue;
        if (t.streamend2 < 0 || t.streamend <= t.streamend2) continue;
        cuts.push_back({t.streamend2, PathTextLastByte(t), " n "});
    }
    for (const TextHit& h : TextsInArea(doc, n, area)) {
        // The span's text is held by its first show; the later ones hold an empty text.
        int32_t first = h.index;
        while (first >= 0) {
            const ttextrare& r = RareOf(doc.texte[static_cast<size_t>(first)]);
            if (!r.actualtext) {
                first = -1;
            } else if (!r.actualtext->empty()) {
                break;
            } else {
                --first;
            }
        }
        if (first >= 0 && doc.texte[static_cast<size_t>(first)].page == n) spans.insert(first);
    }
    for (const int32_t s : spans) {
        if (auto cut = ActualTextBefore(content, doc.texte[static_cast<size_t>(s)].streampos)) {
            cuts.push_back(*cut);
        } else {
            unredacted.push_back("the replacement text (/ActualText) of a marked span");
        }
    }
    if (cuts.empty()) return false;
    StoreContent(page, WithReplacements(content, std::move(cuts)));
    return true;
}

// The area's pixels of picture d overwritten: white in a true-colour picture, value 0 otherwise.
// Every pixel the area touches is covered.
bool FillArea(dib& d, const TMatrixx& placement, const TBox& area) {
    TMatrixx inverse = placement;
    if (!invertmatrix(inverse) || !IsFiniteMatrix(inverse)) return false;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Point& p : MappedBox(inverse, area)) {
        x0 = std::min(x0, p[0]);
        y0 = std::min(y0, p[1]);
        x1 = std::max(x1, p[0]);
        y1 = std::max(y1, p[1]);
    }
    x0 = std::max(x0, 0.0), y0 = std::max(y0, 0.0), x1 = std::min(x1, 1.0), y1 = std::min(y1, 1.0);
    if (!(x0 < x1 && y0 < y1)) return false;
    const double w = DibWidth(d), h = DibHeight(d);
    // A pixel counts when the area covers more of it than the rounding of the inverse matrix.
    constexpr double kSlack = 1e-3;
    const auto left = static_cast<int32_t>(std::floor(x0 * w + kSlack));
    const auto right = static_cast<int32_t>(std::ceil(x1 * w - kSlack)) - 1;
    const auto top = static_cast<int32_t>(h - std::ceil(y1 * h - kSlack));
    const auto bottom = static_cast<int32_t>(h - 1 - std::floor(y0 * h + kSlack));
    recht_filled(d, left, top, std::max(left, right), std::max(top, bottom), DibBitCount(d) == 24 ? 0xFFFFFFu : 0u);
    return true;
}

struct PicturePass {
    bool contentchanged = false;
    std::set<int32_t> otherpages;
};

// Second pass: the pixels of the pictures under the area. An inline image gets a new picture
// written into the content (records share pictures, so none is changed in place); a picture
// resource is changed where it is kept, and so on every page that shows it.
PicturePass RedactPictures(DocumentState& doc, int32_t n, const TBox& area, std::vector<std::string>& unredacted) {
    PicturePass pass;
    std::set<int32_t> done;
    for (uint32_t k = doc.texte.count; k-- > 0;) {
        ttext& t = doc.texte[k];
        if (t.page != n || t.objtyp != kObjPicture || t.bildnr < -1) continue;
        if (t.bildnr >= 0 && IsForm(doc, t)) {
            if (FormMeetsArea(doc, t, area)) unredacted.push_back("form " + PictureName(*PictureOf(doc, t), n - 1));
            continue;
        }
        if (!QuadMeetsBox(MappedBox(t.matrix0, {0, 0, 1, 1}), area)) continue;
        if (t.bildnr == -1) {
            const std::shared_ptr<const dib> old = InlinePictureOf(doc, t);
            if (!old) {
                unredacted.push_back("an inline image that could not be decoded");
                continue;
            }
            auto copy = std::make_shared<dib>(MakeDIBCopy(*old));
            if (!copy->poi || !FillArea(*copy, t.matrix0, area)) continue;
            Rare(t).bilddi = std::move(copy);
            if (WriteInlineImageNew(doc, t)) {
                pass.contentchanged = true;
            } else {
                unredacted.push_back("an inline image that could not be written");
            }
            continue;
        }
        TBild* b = PictureOf(doc, t);
        if (!b) continue;
        if (!(b->obj > 0 || b->toinclude)) {
            unredacted.push_back(PictureName(*b, n - 1) + " (no object of its own)");
            continue;
        }
        if (!LoadPictureOnDemand(doc, *b)) {
            unredacted.push_back(PictureName(*b, n - 1) + " (could not be decoded)");
            continue;
        }
        dib copy = MakeDIBCopy(b->di);
        if (!copy.poi || !FillArea(copy, t.matrix0, area)) continue;
        FreeDib(b->di);
        b->di = std::move(copy);
        MarkPictureReplaced(*b);
        if (done.insert(t.bildnr).second) {
            for (const TPicPage& p : b->picpages)
                if (p.page != n - 1) pass.otherpages.insert(p.page + 1);
        }
    }
    return pass;
}

// Third pass: the characters under the area leave their strings, later runs first so that the
// offsets of the runs still to come stay valid.
void RedactTexts(DocumentState& doc, int32_t n, const TBox& area) {
    std::vector<TextHit> hits = TextsInArea(doc, n, area);
    for (auto h = hits.rbegin(); h != hits.rend(); ++h) {
        const ttext& t = doc.texte[static_cast<size_t>(h->index)];
        // The numbers that open a TJ array stay in front of the first glyph.
        const std::span<const uint8_t> c = PageContent(doc.pages[static_cast<size_t>(n - 1)]);
        std::u16string operand;
        for (int64_t i = std::max(t.streampos, 0); i < t.streamend && i < static_cast<int64_t>(c.size()); ++i) {
            operand += static_cast<char16_t>(c[static_cast<size_t>(i)]);
        }
        const RedactedRun run = WithoutCharacters(t, h->removed, LeadingNumbers(operand));
        SetNewText(doc, h->index, run.codes, run.widths, true, run.firstmove);
    }
}

// The annotations and fields over the area: redaction leaves them alone.
void AnnotationsOverArea(const TPageRec& page, const TBox& area, std::vector<std::string>& unredacted) {
    const float top = RecordPageTop(page);
    for (const TComment& c : page.comments) {
        const TBox r{std::min(c.x1, c.x2) * 72, top - std::max(c.y1, c.y2) * 72, std::max(c.x1, c.x2) * 72,
                     top - std::min(c.y1, c.y2) * 72};
        const Quad q{Point{r[0], r[1]}, Point{r[2], r[1]}, Point{r[2], r[3]}, Point{r[0], r[3]}};
        if (!QuadMeetsBox(q, area)) continue;
        std::string what = c.texts->formtype.empty() ? "annotation " + Narrow(c.subtype) : "field";
        if (!c.caption.empty()) what += " \"" + Narrow(c.caption) + "\"";
        unredacted.push_back(what);
    }
}

void Report(DocumentState& doc, const RedactionResult& r) {
    if (r.unredacted.empty() && r.otherpages.empty()) return;
    std::string text;
    if (!r.unredacted.empty()) {
        text = "Not redacted:";
        for (const std::string& s : r.unredacted) text += "\n- " + s;
    }
    if (!r.otherpages.empty()) {
        if (!text.empty()) text += "\n";
        text += "The redacted pictures are also shown on page";
        text += r.otherpages.size() > 1 ? "s" : "";
        for (size_t i = 0; i < r.otherpages.size(); ++i) text += (i ? ", " : " ") + std::to_string(r.otherpages[i]);
        text += " and were redacted there too.";
    }
    doc.services().messages.show(r.unredacted.empty() ? MessageKind::Information : MessageKind::Warning,
                                 FromUtf8(text));
}

}  // namespace

std::vector<bool> CharactersInArea(const ttext& t, GlyphReach reach, const TBox& area) {
    if (!t.textobj) return {};
    const ttextobj& o = *t.textobj;
    const size_t n = o.codetext.size();
    const double a = t.alpha * std::numbers::pi / 180;
    const double down = std::abs(reach.descent) / 1000.0 / reach.height;
    // From the glyph's foot to its top; the descent below the base line too. The foot lies on the
    // base line, hoch below the record's point.
    const double tall = t.hoch * static_cast<double>(reach.height);
    Point up{-std::sin(a) * tall, std::cos(a) * tall};
    // The text space's upward axis on the page, when known: slanted and turned text reaches
    // along it, not square to its base line.
    const double size = static_cast<double>(t.textobj->fsizeTf) * reach.height;
    const Point column{o.matrix2[2] * size, o.matrix2[3] * size};
    if (std::isfinite(column[0]) && std::isfinite(column[1]) && (column[0] != 0 || column[1] != 0)) up = column;
    const double th = o.hscaling / 100.0;
    std::vector<bool> in(n, false);
    if (o.wids.size() < n) {
        // Unmeasured text goes as a whole when its run meets the area.
        const double w = o.wid * th;
        const Point p0{t.xp - up[0] * down, t.yp - t.hoch - up[1] * down};
        const Point d{w * o.matrix2[0], w * o.matrix2[1]};
        const Quad q{p0, Point{p0[0] + d[0], p0[1] + d[1]}, Point{p0[0] + d[0] + up[0] * (1 + down), p0[1] + d[1] + up[1] * (1 + down)},
                     Point{p0[0] + up[0] * (1 + down), p0[1] + up[1] * (1 + down)}};
        if (QuadMeetsBox(q, area)) in.assign(n, true);
        return in;
    }
    double gx = 0, gy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = o.wids[i] * th;
        const double adv = (o.wids[i] + (i < o.adds.size() ? o.adds[i] : 0)) * th;
        // The glyph's start on the base line lies hoch below the record's point (whatever the
        // angle); the descent goes below it, the height above it across the line.
        const Point foot{t.xp + gx - up[0] * down, t.yp - t.hoch + gy - up[1] * down};
        const Point d{w * o.matrix2[0], w * o.matrix2[1]};
        const Point rise{up[0] * (1 + down), up[1] * (1 + down)};
        const Quad q{foot, Point{foot[0] + d[0], foot[1] + d[1]}, Point{foot[0] + d[0] + rise[0], foot[1] + d[1] + rise[1]},
                     Point{foot[0] + rise[0], foot[1] + rise[1]}};
        const bool finite = std::isfinite(q[2][0]) && std::isfinite(q[2][1]);
        in[i] = finite && QuadMeetsBox(q, area);
        gx += adv * o.matrix2[0];
        gy += adv * o.matrix2[1];
    }
    return in;
}

RedactedRun WithoutCharacters(const ttext& t, const std::vector<bool>& removed, float leading) {
    RedactedRun r;
    if (!t.textobj) return r;
    const ttextobj& o = *t.textobj;
    r.firstmove = leading;
    const float size = t.textobj->fsizeTf;
    double q = 0;  // the removed advance not yet placed, in thousandths of text space
    const auto place = [&] {
        if (q == 0) return;
        if (r.codes.empty()) {
            r.firstmove -= static_cast<float>(q);
        } else {
            r.widths.back() -= static_cast<float>(q);
        }
        q = 0;
    };
    for (size_t i = 0; i < o.codetext.size(); ++i) {
        if (i < removed.size() && removed[i]) {
            const double advance = (i < o.wids.size() ? o.wids[i] : 0) + (i < o.adds.size() ? o.adds[i] : 0);
            if (size != 0 && std::isfinite(advance / size)) q += 1000.0 * advance / size;
            continue;
        }
        place();
        r.codes += o.codetext[i];
        r.widths.push_back(i < o.gwids.size() ? o.gwids[i] : 0);
    }
    place();
    return r;
}

RedactionResult RedactContent(DocumentState& doc, const RedactArea& a, bool keepselection) {
    RedactionResult result;
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return result;
    if (!keepselection) DeHighlightAll(doc);
    const TPageBox box = page->pagebox;
    const TBox area{std::min(a.clickx, a.clickx2) + box.x1, std::min(a.clicky, a.clicky2) + box.y1,
                    std::max(a.clickx, a.clickx2) + box.x1, std::max(a.clicky, a.clicky2) + box.y1};
    std::vector<std::string>& unredacted = result.unredacted;
    {
        NoUndoStates noundo(doc);
        InterpretPageAgain(doc, n - 1);
        // Text inside a form under the area is redacted in the page's content.
        bool forms = false;
        for (const ttext& t : doc.texte) {
            if (t.page == n && IsForm(doc, t) && FormMeetsArea(doc, t, area)) forms = true;
        }
        if (forms) {
            // Transparency groups too: a group drawn by its name would keep its glyphs under the
            // cover, and what the user removes must leave the file, even where spelling the group
            // out changes how its transparent parts blend.
            bool& split = doc.interp.DivideFormsCheck;
            bool& groups = doc.interp.SplitGroupedXObjects;
            const bool old = split, oldgroups = groups;
            split = true;
            groups = true;
            InterpretPageAgain(doc, n - 1);
            split = old;
            groups = oldgroups;
        }
        page = doc.pages.GetObject(static_cast<uint32_t>(n - 1));
        if (CutPathsAndActualTexts(doc, *page, n, area, doc.objectedit.CanSelectClipCheckchecked, unredacted)) {
            InterpretPageAgain(doc, n - 1);
        }
        const PicturePass pictures = RedactPictures(doc, n, area, unredacted);
        result.otherpages.assign(pictures.otherpages.begin(), pictures.otherpages.end());
        if (pictures.contentchanged) InterpretPageAgain(doc, n - 1);
        RedactTexts(doc, n, area);
    }
    page = doc.pages.GetObject(static_cast<uint32_t>(n - 1));
    // Annotations still waiting for their page are read first, so that none over the area stays.
    EnsurePageAnnotations(doc, *page);
    AnnotationsOverArea(*page, area, unredacted);
    // The cover: a rectangle filled in the line colour.
    NewShape cover;
    cover.tool = ShapeTool::Rectangle;
    cover.picleft = area[0];
    cover.picbottom = area[1];
    cover.picright = area[2];
    cover.pictop = area[3];
    cover.fillmode = 2;
    const uint32_t fill = doc.objectedit.Shape2;
    doc.objectedit.Shape2 = doc.objectedit.Shape1;
    result.done = AddNewGrafik(doc, cover);
    doc.objectedit.Shape2 = fill;
    if (!result.done) {
        InterpretAndPaint(doc, n);
        SetStateToModified(doc);
        unredacted.push_back("the cover could not be drawn");
    }
    Report(doc, result);
    PruefeObObjekteAusgewaehlt(doc);
    return result;
}

}  // namespace halvora
