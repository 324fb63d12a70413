/*
 * Opens each listed PDF in the one shared document, adds up to two text watermarks and a picture,
 * and saves the result in a sub-folder beside the source. RunWatermarkBatch tests the sub-folder
 * name once and then hands each file to Process, which opens, marks and saves it; a failure there
 * becomes that file's message and the loop goes on. The two adding functions choose the page
 * through doc.view.pageed before each object. Positions start as millimetres and become points
 * measured from the page box's edges.
 */
#include "tools/watermark/watermark_batch.h"

#include "pdf/content/colour_command.h"
#include "edit/text/new_text.h"
#include "edit/text/page_number_tags.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "model/page_record.h"
#include "model/picture_record.h"
#include "pdf/writer/document_save.h"
#include "platform/services.h"
#include "tools/watermark/watermark_font.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <system_error>

namespace halvora {

namespace {

constexpr double kPointsPerInch = 72;

double Points(double mm) { return InchOf(mm) * kPointsPerInch; }

// A spin edit's value as the handlers take it: truncated, and within int32.
int64_t Truncated(double v) {
    // Converting a NaN or an infinity to an integer is undefined, so such values count as 0.
    if (!std::isfinite(v)) return 0;
    // The clamp comes before the cast for the same reason. Fractions are cut towards zero: 2.9
    // gives 2 and -2.9 gives -2.
    return static_cast<int64_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Keeps the document's deferred interpretation, repaint hook and opacity of new objects while a run
// changes them: the pages are interpreted and painted once, when shown, not after every watermark.
class RunState {
public:
    // The initialisers store the old values before the body overwrites them.
    RunState(DocumentState& doc, double opacity)
        : doc_(doc), defer_(doc.objectedit.deferinterpretation), opacity_(doc.objectedit.FOpa),
          paint_(std::move(doc.interp.PaintBox1Paint)) {
        // A moved-from std::function is left in an unspecified state, so the hook is emptied
        // explicitly.
        doc.interp.PaintBox1Paint = nullptr;
        doc.objectedit.deferinterpretation = true;
        const double value = std::isfinite(opacity) ? opacity : 100;
        // Rounded first, then limited: 0.4 becomes 1 and 250 becomes 100. A non-finite opacity
        // counts as 100.
        doc.objectedit.FOpa = static_cast<int32_t>(std::clamp<int64_t>(std::llround(value), 1, 100));
    }
    // Runs on every way out of Process once the file is open, a failed save included.
    ~RunState() {
        doc_.interp.PaintBox1Paint = std::move(paint_);
        doc_.objectedit.deferinterpretation = defer_;
        doc_.objectedit.FOpa = opacity_;
    }
    // A copy would restore the saved state a second time.
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

private:
    DocumentState& doc_;
    bool defer_;
    int32_t opacity_;
    std::function<void()> paint_;
};

bool Process(DocumentState& doc, const WatermarkSettings& s, const WatermarkRunOptions& o, WatermarkFileResult& r) {
    const std::filesystem::path source = std::filesystem::path(r.source);
    const std::filesystem::path output = WatermarkOutputOf(source, s.outdir);
    r.output = output.string();
    std::error_code ec;
    // An existing folder is no error, but the call returns false for it, so ec is tested and not
    // the return value.
    std::filesystem::create_directories(output.parent_path(), ec);
    if (ec) {
        r.message = "the folder " + output.parent_path().string() + " cannot be made: " + ec.message();
        return false;
    }
    // A sub-folder that is a link back to the source's folder would put the output on the source.
    if (std::filesystem::equivalent(source, output, ec) && !ec) {
        r.message = "the output would replace the source";
        return false;
    }
    if (!openthePDFnow(doc, r.source)) {
        r.message = "the file cannot be opened";
        return false;
    }
    // Declared before the marks and the save, so the changed state lasts until both are finished.
    RunState state(doc, s.opacity);
    // The results of the three calls are not used: a file on which no mark applies is still saved
    // and counts as ok.
    AddWaterMarksText(doc, s.text1, o);
    AddWaterMarksText(doc, s.text2, o);
    AddWaterMarks(doc, s.pic, o.addpicture);
    // The adding functions leave pageed alone when they return early, so page 1 is set here
    // whatever they did.
    doc.view.pageed = 1;
    if (SavePDFNEW(doc, r.output) != 1) {
        r.message = "the file cannot be written";
        return false;
    }
    return true;
}

}  // namespace

// Refusal and cancelling are tested first because the list then lacks files, and all_of is true
// for an empty list.
bool WatermarkBatchResult::AllWritten() const {
    if (!refused.empty() || cancelled) return false;
    return std::all_of(files.begin(), files.end(), [](const WatermarkFileResult& f) { return f.ok; });
}

std::filesystem::path WatermarkOutputOf(const std::filesystem::path& source, const std::string& outdir) {
    return source.parent_path() / outdir / source.filename();
}

// With x1 = 0, x2 = 595 and posx worth 72 points, x is 72 from the left or 523 from the right.
WatermarkPoint TextPosition(const TPageBox& box, const TextMark& t) {
    WatermarkPoint p;
    p.x = t.fromright ? box.x2 - Points(t.posx) : box.x1 + Points(t.posx);
    p.y = t.fromtop ? box.y2 - Points(t.posy) : box.y1 + Points(t.posy);
    return p;
}

// From the right, posx reaches the picture's left edge: 100 mm with a width of 100 mm puts the
// right edge exactly on the box's edge.
PageRect WatermarkPictureRect(const TPageBox& box, const PictureMark& p) {
    PageRect r;
    r.left = p.fromright ? box.x2 - Points(p.posx) : box.x1 + Points(p.posx);
    r.right = r.left + Points(p.width);
    r.bottom = box.y1 + Points(p.posy);
    r.top = r.bottom + Points(p.height);
    return r;
}

// Both ends belong to the range and are truncated first: 5.9 and 2 accept pages 2 to 5.
bool PageInRange(int64_t n, double first, double last) {
    const int64_t a = Truncated(first), b = Truncated(last);
    return n >= std::min(a, b) && n <= std::max(a, b);
}

bool AddWaterMarksText(DocumentState& doc, const TextMark& t, const WatermarkRunOptions& o) {
    if (t.pages == MarkPages::None || t.text.empty() || doc.pages.count == 0) return false;
    NewTextValues v;
    // The font is added once, before the loop, and its number serves all pages.
    v.fontnr = AddWatermarkFont(doc, t.font, o.embed, o.unicode);
    // Widened before abs, because the smallest int32 has no positive counterpart.
    v.size = static_cast<float>(std::abs(static_cast<int64_t>(t.font.size)));
    v.angle = static_cast<float>(t.angle);
    v.linespace = 1;
    v.fillcolour = v.strokecolour = t.colour & 0xFFFFFF;
    v.inback = t.inback;
    const auto count = static_cast<int64_t>(doc.pages.count);
    const int64_t first = Truncated(t.startnumber);
    bool added = false;
    for (int64_t n = 1; n <= count; ++n) {
        if (t.pages == MarkPages::Range && !PageInRange(n, t.firstpage, t.lastpage)) continue;
        // The field number counts document pages, not marked ones: with a start of 5, page 3 gets
        // 7 even when the range begins there.
        v.text = ReplacePageFields(t.text, first + n - 1, count);
        doc.view.pageed = static_cast<double>(n);
        const WatermarkPoint at = TextPosition(doc.pages[static_cast<size_t>(n - 1)].pagebox, t);
        // The |= evaluates its right side each time; a short-circuiting || would stop adding after
        // the first success.
        added |= AddNewText(doc, static_cast<float>(at.x), static_cast<float>(at.y), 0, v);
    }
    doc.services().progress.step(0);
    doc.view.pageed = 1;
    return added;
}

bool AddWaterMarks(DocumentState& doc, const PictureMark& p, const PictureRecordMaker& addpicture) {
    const auto count = static_cast<int64_t>(doc.pages.count);
    if (p.pages == MarkPages::None || count == 0 || !p.picture.poi || !addpicture) return false;
    // A range that holds no page of the document adds nothing (and no picture record).
    if (p.pages == MarkPages::Range && std::min(Truncated(p.firstpage), Truncated(p.lastpage)) > count) return false;
    doc.view.pageed = 1;
    // Clamped while still signed, so a negative entry becomes 0 and does not wrap to a huge
    // unsigned value.
    const auto tolerance = static_cast<uint32_t>(std::clamp<int64_t>(Truncated(p.tolerance), 0, 254));
    // One record is made for the whole document; each page's picture then refers to it by name.
    const std::optional<uint32_t> record = addpicture(doc, p.picture, p.transparent, p.transcolour & 0xFFFFFF, tolerance);
    if (!record) return false;
    NewPicture np;
    np.name = ToUtf8(doc.pictures.bilder[*record].toincludename);
    np.inback = p.inback;
    bool added = false;
    for (int64_t n = 1; n <= count; ++n) {
        if (p.pages != MarkPages::All && !PageInRange(n, p.firstpage, p.lastpage)) continue;
        doc.view.pageed = static_cast<double>(n);
        const PageRect r = WatermarkPictureRect(doc.pages[static_cast<size_t>(n - 1)].pagebox, p);
        np.picleft = static_cast<float>(r.left);
        np.picright = static_cast<float>(r.right);
        np.picbottom = static_cast<float>(r.bottom);
        np.pictop = static_cast<float>(r.top);
        added |= AddNewPic(doc, np);
    }
    doc.view.pageed = 1;
    return added;
}

WatermarkBatchResult RunWatermarkBatch(DocumentState& doc, const WatermarkSettings& s, const WatermarkRunOptions& o) {
    WatermarkBatchResult result;
    // The name is joined to each source's folder, so "." or ".." would lead out of the sub-folder
    // scheme. Nothing is opened before this test.
    if (!PlainFolderName(s.outdir)) {
        result.refused = "the sub-folder \"" + s.outdir + "\" is not one plain folder name";
        return result;
    }
    Progress& progress = doc.services().progress;
    for (size_t i = 0; i < s.files.size(); ++i) {
        WatermarkFileResult r;
        r.source = s.files[i];
        // Files not reached get no entry in the result.
        if (progress.cancelled()) {
            result.cancelled = true;
            break;
        }
        progress.status(FromUtf8(r.source));
        // Shows the share already done: the second of four files starts at 25.
        progress.step(static_cast<int>(i * 100 / s.files.size()));
        r.ok = Process(doc, s, o, r);
        result.files.push_back(std::move(r));
    }
    progress.step(0);
    return result;
}

}  // namespace halvora
