/*
 * Carries out the commands on pictures: restacking, saving, replacing, taking back edited pixels,
 * laying a picture behind or over pages, and drawing print marks. A picture object's bildnr
 * decides the path: -1 is an inline image whose pixels hang on the object itself and are written
 * into the page source, while 0 and above index the shared picture records. PixelsOf hands pixels
 * out, decoding them on demand, and PutPictureBack takes edited ones in, passing those of records
 * on to PutPictureRecordBack. Commands that place something on a range of pages set
 * doc.view.pageed first, because the placing calls take no page number.
 */
#include "edit/objects/picture_commands.h"

#include "edit/objects/picture_maintenance.h"
#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/new_shapes.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/writer/inline_image_rewrite.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "foundation/utf.h"
#include "pdf/content/inline_picture.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

namespace halvora {
namespace {

std::string N(float v) { return FloatToStrPlain(v); }

ttext* PictureObject(DocumentState& doc, int32_t i) {
    if (i < 0 || static_cast<uint32_t>(i) >= doc.texte.count) return nullptr;
    ttext& t = doc.texte[static_cast<size_t>(i)];
    return t.objtyp == kObjPicture ? &t : nullptr;
}

void InlineImageMessage(DocumentState& doc) {
    doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(84),
                                 doc.translation.LanguageMessage(83));
}

TBild* PictureRecord(DocumentState& doc, const ttext& t) {
    // Negative numbers, inline images included, have no record, so callers must handle null or
    // sort out -1 beforehand.
    if (t.bildnr < 0 || static_cast<uint32_t>(t.bildnr) >= doc.pictures.bilder.count) return nullptr;
    return &doc.pictures.bilder[static_cast<size_t>(t.bildnr)];
}

// The name a picture record goes by on page index (0-based): its own name when the editor added
// it, else its last use on that page.
std::string NameOnPage(const TBild& b, int32_t index) {
    if (b.toinclude) return Utf16ToLatin1(b.toincludename);
    // Stays empty when the record has no use on that page; BringPictoTopOrBack then gives up
    // before it deletes anything.
    std::u16string name;
    for (const TPicPage& p : b.picpages)
        if (p.page == index) name = p.name;
    return Utf16ToLatin1(name);
}

// The pixels of a picture object, decoded on demand; null when it has none.
const dib* PixelsOf(DocumentState& doc, ttext& t) {
    if (t.bildnr == -1) return DecodedInlinePicture(doc, t);
    TBild* b = PictureRecord(doc, t);
    if (!b || b->isform) return nullptr;
    // Decoding can fail, so the pixels are tested again afterwards. The pointer leads into the
    // record and must not be used after PutPictureRecordBack, which frees the old pixels.
    if (!b->di.poi) LoadOnePicture(doc, *b);
    return b->di.poi ? &b->di : nullptr;
}

}  // namespace

bool AddPicAgain(DocumentState& doc, const std::string& name, const TMatrixx& cm, bool front, bool setcolor,
                 uint32_t color) {
    const std::string m = N(cm[0]) + " " + N(cm[1]) + " " + N(cm[2]) + " " + N(cm[3]) + " " + N(cm[4]) + " " +
                          N(cm[5]) + " cm\r\n";
    std::string k;
    if (setcolor) {
        // Red sits in the lowest byte: 0x0000FF gives red 1, green 0 and blue 0.
        k = N(static_cast<float>(color & 0xFF) / 255.0f) + " " + N(static_cast<float>((color >> 8) & 0xFF) / 255.0f) +
            " " + N(static_cast<float>((color >> 16) & 0xFF) / 255.0f) + " rg\r\n";
    }
    const std::string d = name + " Do\r\n";
    // In front, the existing content is enclosed in q and Q, so that its leftover matrix, clipping
    // or colour does not affect the picture. Behind, the picture gets its own pair, which keeps
    // its matrix and colour away from the content that follows.
    if (front) return AddToPageSourceCode(doc, "q\r\n", "Q\r\n" + m + k + d);
    return AddToPageSourceCode(doc, "q\r\n" + m + k + d + "Q\r\n", {});
}

bool BringPictoTopOrBack(DocumentState& doc, int32_t popupobjnr, bool front) {
    ttext* t = PictureObject(doc, popupobjnr);
    if (!t) return false;
    t->highlighted = false;
    if (t->bildnr == -1) {
        InlineImageMessage(doc);
        return false;
    }
    const TBild* b = PictureRecord(doc, *t);
    if (!b) return false;
    const std::string name = NameOnPage(*b, CurrentPageNumber(doc) - 1);
    if (name.empty()) return false;
    // What AddPicAgain needs is copied before the deletion, which changes the page that the record
    // describes.
    const TMatrixx matrix = t->matrix0;
    const uint32_t colour = t->col2;
    // An image mask is painted in the current fill colour, so it needs that colour again; other
    // pictures bring their own.
    const bool mask = b->imagemask;
    if (!DelPicFromPageSrc(doc, t->streampos, t->streamend)) return false;
    return AddPicAgain(doc, name, matrix, front, mask, colour);
}

bool SavePicTo(DocumentState& doc, int32_t popupobjnr, std::string file, int32_t filterindex) {
    static constexpr std::array<const char*, 13> kExtensions = {".bmp", ".dib", ".gif", ".iff", ".jif", ".jpg", ".lbm",
                                                                ".pcx", ".rle", ".tga", ".tif", ".jp2", ".png"};
    ttext* t = PictureObject(doc, popupobjnr);
    if (!t || filterindex < 1 || filterindex > 13) return false;
    const dib* pixels = PixelsOf(doc, *t);
    t->highlighted = false;
    if (!pixels) return false;
    // filterindex counts from 1, so 6 adds ".jpg" and hands SaveDib the format number 8. A file
    // name that has an extension keeps it, and the format still follows filterindex.
    if (std::filesystem::path(file).extension().empty()) file += kExtensions[static_cast<size_t>(filterindex - 1)];
    return SaveDib(*pixels, file, filterindex + 2);
}

bool ReplacePicFrom(DocumentState& doc, int32_t popupobjnr, const std::string& file) {
    ttext* t = PictureObject(doc, popupobjnr);
    if (!t) return false;
    t->highlighted = false;
    if (t->bildnr < -1) {
        InlineImageMessage(doc);
        return false;
    }
    if (!EditablePicture(doc, popupobjnr)) return false;
    dib picture;
    OpenDib(picture, file, kOpenByContent);
    // A file that could not be read leaves no pixels. Stopping here keeps the old picture in
    // place.
    if (!picture.poi) {
        doc.services().messages.show(MessageKind::Error,
                                     doc.translation.LanguageMessage(70) + u" " + std::u16string(file.begin(), file.end()));
        return false;
    }
    // Comes before the hand-over, because PutPictureRecordBack stores the bit count of the picture
    // it receives.
    DIBCheckDepth16(picture);
    return PutPictureBack(doc, popupobjnr, std::move(picture));
}

bool EditablePicture(DocumentState& doc, int32_t popupobjnr) {
    ttext* t = PictureObject(doc, popupobjnr);
    if (!t) return false;
    if (t->bildnr == -1) return true;
    const TBild* b = PictureRecord(doc, *t);
    // A record qualifies with an object number in the file or as a picture added by the editor;
    // forms have no pixels to edit.
    return b && !b->isform && (b->obj > 0 || b->toinclude);
}

const dib* EditablePixels(DocumentState& doc, int32_t popupobjnr) {
    if (!EditablePicture(doc, popupobjnr)) return nullptr;
    return PixelsOf(doc, doc.texte[static_cast<size_t>(popupobjnr)]);
}

void PictureNotDecodedMessage(DocumentState& doc) {
    doc.services().messages.show(MessageKind::Error, u"The picture could not be decoded, so it cannot be edited.");
}

// True tells the caller that the message was shown. A form, for instance, is not editable for
// another reason and gives false without a message, while -2 leads to the message with no further
// attempt to decode.
bool NotDecodedPictureMessage(DocumentState& doc, int32_t popupobjnr) {
    const ttext* t = PictureObject(doc, popupobjnr);
    if (!t) return false;
    // The page view marks a placed picture without pixels with -2 once it has tried to draw it.
    if (t->bildnr != -2 && (!EditablePicture(doc, popupobjnr) || EditablePixels(doc, popupobjnr) != nullptr)) return false;
    PictureNotDecodedMessage(doc);
    return true;
}

const dib* PictureRecordPixels(DocumentState& doc, size_t picture) {
    if (picture >= doc.pictures.bilder.count) return nullptr;
    TBild& b = doc.pictures.bilder[picture];
    if (b.isform) return nullptr;
    if (!b.di.poi) LoadOnePicture(doc, b);
    return b.di.poi ? &b.di : nullptr;
}

bool PutPictureRecordBack(DocumentState& doc, size_t picture, dib edited) {
    if (edited.poi == nullptr || picture >= doc.pictures.bilder.count) return false;
    TBild& b = doc.pictures.bilder[picture];
    // Read before the move below, after which edited can no longer be relied on.
    const int32_t bits = DibBitCount(edited);
    deldib(b.di);
    b.di = std::move(edited);
    b.width = DibWidth(b.di);
    b.height = DibHeight(b.di);
    b.bpp = bits;
    // An image mask has one bit per sample; a deeper picture left marked as one would be treated
    // as a stencil for the fill colour.
    if (bits > 2) b.imagemask = false;
    MarkPictureReplaced(b);
    // The same object can have several records (a page's names for it, forms and annotation
    // appearances that place it): each shows and saves the edited picture.
    const int32_t obj = b.obj, gen = b.gen;
    // Records without an object number share no object, and comparing them would make unrelated
    // pictures match.
    if (obj > 0) {
        for (uint32_t i = 0; i < doc.pictures.bilder.count; ++i) {
            TBild& other = doc.pictures.bilder[i];
            if (i == picture || other.isform || other.toinclude || other.obj != obj || other.gen != gen) continue;
            deldib(other.di);
            // Each record frees its own pixels through deldib, so it gets a copy and not the same
            // handle.
            other.di = MakeDIBCopy(doc.pictures.bilder[picture].di);
            other.width = DibWidth(other.di);
            other.height = DibHeight(other.di);
            other.bpp = bits;
            if (bits > 2) other.imagemask = false;
            MarkPictureReplaced(other);
        }
    }
    SetStateToModified(doc);
    return true;
}

bool PutPictureBack(DocumentState& doc, int32_t popupobjnr, dib edited) {
    if (edited.poi == nullptr || !EditablePicture(doc, popupobjnr)) return false;
    ttext& t = doc.texte[static_cast<size_t>(popupobjnr)];
    if (t.bildnr == -1) {
        if (!t.rare) t.rare = std::make_unique<ttextrare>();
        t.rare->bilddi = std::make_shared<dib>(std::move(edited));
        t.imask = false;
        // Noted before the write and the new interpretation, so that neither has to leave t
        // usable. It counts from 1, InterpretPageAgain from 0.
        const int32_t page = t.page;
        if (!WriteInlineImageNew(doc, t)) return false;
        InterpretPageAgain(doc, page - 1);
        SetStateToModified(doc);
        return true;
    }
    t.imask = false;
    // EditablePicture has found a record for this object, so bildnr is not negative here.
    return PutPictureRecordBack(doc, static_cast<size_t>(t.bildnr), std::move(edited));
}

bool AddPicToBack(DocumentState& doc, uint32_t picture, const BackgroundPicture& choice) {
    const auto count = static_cast<int32_t>(doc.pages.count);
    // The limits may come in either order and beyond the document: 5 to 2 in a document of 3 pages
    // becomes 2 to 3. Without pages the range is empty and the command fails.
    int32_t from = choice.allpages ? 1 : std::min(choice.frompage, choice.topage);
    int32_t to = choice.allpages ? count : std::max(choice.frompage, choice.topage);
    from = std::max(from, 1);
    to = std::min(to, count);
    if (from > to || picture >= doc.pictures.bilder.count) return false;
    const TBild& b = doc.pictures.bilder[picture];
    const std::string name = Utf16ToLatin1(b.toincludename);
    const double pw = DibWidth(b.di), ph = DibHeight(b.di);
    // The sizes are divisors in the aspect calculation below, so they must be above zero.
    if (name.empty() || pw <= 0 || ph <= 0) return false;
    // The opacity setting is borrowed for the loop and put back afterwards, so the user's own
    // choice stays for later edits.
    const int32_t opacity = doc.objectedit.FOpa;
    doc.objectedit.FOpa = std::clamp(choice.opacity, 1, 100);
    bool placed = false;
    for (int32_t i = from; i <= to; ++i) {
        doc.view.pageed = i;
        const TPageRec& page = doc.pages[static_cast<size_t>(i - 1)];
        const double r = page.pagebox.x2, top = page.pagebox.y2;
        const bool turned = page.rotate == 90 || page.rotate == 270;
        double w = r, h = top;
        // Scales the picture until it covers the page, letting it overhang on one side. On an
        // unturned 600 by 800 page at the origin, a 400 by 300 picture would be 450 high at full
        // width, so the height becomes 800 and the width about 1066.67.
        if (choice.keepaspect) {
            h = (turned ? pw : ph) * r / (turned ? ph : pw);
            if (h < top) {
                h = top;
                w = (turned ? ph : pw) * top / (turned ? pw : ph);
            }
        }
        NewPicture p;
        p.specialrotation = turned;
        p.picleft = page.pagebox.x1;
        // On a page turned by 90 or 270 the picture is laid out on its side, so width and height
        // change places: a 600 by 800 page at the origin filled without keeping the aspect gives
        // picright 800 and pictop 600.
        p.picright = static_cast<float>((turned ? h : w) + page.pagebox.x1);
        p.picbottom = page.pagebox.y1;
        p.pictop = static_cast<float>((turned ? w : h) + page.pagebox.y1);
        int32_t angle = page.rotate;
        // Brings the angle to the shorter way round: 270 becomes -90, while 90 and 180 stay.
        if (angle > 180) angle -= 360;
        if (angle < -180) angle += 360;
        p.angledeg = static_cast<float>(angle);
        p.name = name;
        p.inback = choice.inback;
        placed |= AddNewPic(doc, p);
    }
    doc.objectedit.FOpa = opacity;
    return placed;
}

bool AddPrintMarksCheckExecute(DocumentState& doc, const ShapeLineStyle& style) {
    bool drawn = false;
    for (uint32_t i = 1; i <= doc.pages.count; ++i) {
        // Interpretation belongs to the page shown until now, so it is dropped before another page
        // becomes current.
        if (CurrentPageNumber(doc) != static_cast<int32_t>(i)) deinterpretall(doc);
        doc.view.pageed = i;
        const TPageBox box = doc.pages[i - 1].pagebox;
        // Visits the four corners; the flags say on which side of the page a corner lies and so
        // which way its two marks point.
        for (const auto& [x, y, left, top] : {std::tuple{box.x1, box.y1, true, false}, std::tuple{box.x2, box.y1, false, false},
                                              std::tuple{box.x1, box.y2, true, true}, std::tuple{box.x2, box.y2, false, true}}) {
            // Both marks are given by their two ends, so they point outward on turned pages too.
            NewShape h;
            h.tool = ShapeTool::Line;
            h.style = style;
            // A mark is 31.5 points long and starts 4.5 points off the corner. At x = 0 it runs
            // from -36 to -4.5, at x = 600 from 604.5 to 636, with the smaller value in picleft as
            // NewShape requires.
            h.picleft = left ? x - 36 : x + 4.5f;
            h.picright = left ? x - 4.5f : x + 36;
            h.pictop = h.picbottom = y;
            drawn |= AddNewGrafik(doc, h);
            NewShape v;
            v.tool = ShapeTool::Line;
            v.style = style;
            v.picleft = v.picright = x;
            // The larger y goes into pictop on both edges: 836 and 804.5 for a top edge at 800,
            // -4.5 and -36 for a bottom edge at 0.
            v.pictop = top ? y + 36 : y - 4.5f;
            v.picbottom = top ? y + 4.5f : y - 36;
            drawn |= AddNewGrafik(doc, v);
        }
    }
    return drawn;
}

}  // namespace halvora
