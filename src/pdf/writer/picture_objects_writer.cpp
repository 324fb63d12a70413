// Pictures written anew on save: added pictures under new numbers, changed loaded pictures under
// their own, each by the encoding its record, the document options and the shrink ask for.
#include "pdf/writer/picture_objects_writer.h"

#include "foundation/string_routines.h"
#include "model/document_state.h"
#include "pdf/resources/picture_device_samples.h"
#include "pdf/resources/picture_opacity.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/writer/bilevel_picture_writer.h"
#include "pdf/writer/device_picture_writer.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/loaded_object_copy.h"
#include "pdf/writer/picture_xobject_writer.h"
#include "pdf/writer/save_in_progress.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_invert.h"

#include <set>
#include <utility>

namespace halvora {

namespace {

void AppendEntry(std::string& text, const std::string& entry) {
    if (!text.empty()) text += ' ';
    text += entry;
}

bool IsPicture(const TBild& b) { return b.isimage && !b.isform; }

// The encoding of a picture written anew; jbig2 tells the bi-level coder.
PictureEncoding EncodingOf(const DocumentState& doc, const TBild& b, bool added, bool& jbig2) {
    const SaveInputs& in = doc.saveinputs;
    jbig2 = false;
    const int32_t bits = b.di.poi ? DibBitCount(b.di) : 0;
    // A stencil mask stays a one-bit stencil whatever the mode asks: as colour it would paint
    // its whole box.
    if (b.imagemask && bits == 1) {
        jbig2 = b.compressmode == 3 || (!added && in.shrinkpdfnow && in.BWList == 0);
        return PictureEncoding::Bilevel;
    }
    if (b.istransparent) return PictureEncoding::ColorKeyed;
    if (in.saveascmykpictures) return PictureEncoding::Cmyk;
    if ((bits == 1 && b.compressmode == 0) || b.compressmode == 3) {
        jbig2 = b.compressmode == 3 || (!added && in.shrinkpdfnow && in.BWList == 0);
        return PictureEncoding::Bilevel;
    }
    if (bits < 2 || bits > 8 || b.compressmode != 0) return PictureEncoding::TrueColour;
    if (!added && in.shrinkpdfnow && in.PalettePics != 1) return PictureEncoding::TrueColour;
    return PictureEncoding::Indexed;
}

// The loaded mask a rewritten picture keeps; a colour key writes its own /Mask.
std::string MaskReference(const TBild& b) {
    if (!b.smasksetted || b.smaskobj <= 0) return {};
    if (b.smaskisnormalmask && b.istransparent) return {};
    return std::string(b.smaskisnormalmask ? " /Mask " : " /SMask ") + std::to_string(b.smaskobj) + " " +
           std::to_string(b.smaskgen) + " R";
}

// A loaded picture's request for smoothing, which a picture written anew keeps: dropped, a small
// picture drawn large turns from a gradient into blocks.
std::string KeptInterpolation(DocumentState& doc, int32_t obj) {
    LoadedObjectExtent extent;
    if (obj <= 0 || !FindLoadedObjectExtent(doc, obj, extent)) return {};
    const std::vector<std::string> tokens = LoadedObjectTokens(doc, extent);
    int32_t depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "<<" || t == "[") ++depth;
        if (t == ">>" || t == "]") --depth;
        if (depth == 1 && t == "/Interpolate" && i + 1 < tokens.size() && tokens[i + 1] == "true") return " /Interpolate true";
    }
    return {};
}

// A shrink keeps a picture's colour space family. Separations, DeviceN, Lab and palettes over
// CMYK or a separation have no coder here that keeps them: they stay as loaded.
bool ShrinkWouldChangeFamily(const TBild& b) {
    if (b.imagemask) return false;
    return b.separationcolor || b.labcolor || b.indexisseparationcolor || b.ikind == 4 || b.ikind == 5 ||
           (b.FarbMODE == 4 && DeviceSampleComponents(b) == 0);
}

bool ShrinksInOwnSpace(const SaveInputs& in, bool added) {
    return !added && in.shrinkpdfnow && !in.saveascmykpictures && !in.createpdfa;
}

// False when nothing was written (the caller then writes the loaded object).
bool WritePlanned(DocumentState& doc, SaveInProgress& save, const TPicturePlan& plan) {
    TBild& b = doc.pictures.bilder[plan.index];
    const std::string extra = plan.added ? std::string() : MaskReference(b) + KeptInterpolation(doc, plan.obj);
    if (plan.encoding == PictureEncoding::DeviceSamples) return WriteDevicePictureObject(doc, save, b, extra);
    if (plan.reload && b.di.poi == nullptr) LoadOnePicture(doc, b);
    // A picture the page shows inverted (a one-bit grey picture under /Decode [1 0]) is written
    // as shown, since the new object carries no /Decode; a stencil keeps the flag, which tells
    // its painted bits. The record then holds the pixels as shown.
    const bool shownInverted = !b.imagemask && b.invertccitt && b.di.poi != nullptr;
    if (shownInverted) {
        DibInvert(b.di);
        b.invertccitt = false;
    }
    switch (plan.encoding) {
        case PictureEncoding::DeviceSamples: break;
        case PictureEncoding::ColorKeyed: WriteColorKeyedPictureObject(doc, save, b, extra); break;
        case PictureEncoding::Cmyk:
        case PictureEncoding::TrueColour: WriteImageXObject(doc, save, b.di, b.compressmode, extra); break;
        case PictureEncoding::Indexed: WriteIndexedPictureObject(doc, save, b, !plan.added, extra); break;
        case PictureEncoding::Bilevel:
            if (!plan.added) ReduceForShrink(doc.saveinputs, b.di);
            if (b.di.poi != nullptr && DibBitCount(b.di) != 1) DibDepthDownTo(b.di, 1);
            WriteBilevelPictureObject(doc, save, b, plan.jbig2, plan.globals, extra);
            break;
    }
    if (plan.reload && shownInverted) {
        // Dropped until its next use, which decodes the file's pixels again: the flag goes with them.
        b.di.Release();
        b.invertccitt = true;
    }
    return true;
}

// A shrink must not make a picture bigger: when the object written is not smaller than the
// loaded one, the loaded object is written instead (a JBIG2 plan keeps its globals number with an
// empty stream).
void KeepLoadedWhenNotSmaller(DocumentState& doc, SaveInProgress& save, const TPicturePlan& plan, size_t mark,
                              size_t xrefs, bool written) {
    LoadedObjectExtent extent;
    if (!FindLoadedObjectExtent(doc, plan.obj, extent) || !extent.terminated || extent.end <= extent.body) return;
    const auto loaded = static_cast<size_t>(extent.end - extent.body);
    if (written && save.out.size() - mark < loaded) return;
    save.out.resize(mark);
    save.xrefs.resize(xrefs);
    save.OpenObjectAs(plan.obj, plan.gen);
    save.Write(std::string_view(reinterpret_cast<const char*>(doc.fb.fi) + extent.body, loaded));
    save.Write("\r");
    if (!plan.jbig2) return;
    save.OpenObjectAs(plan.globals, 0);
    save.WritePDFLine("<<");
    save.WritePDFLine("/Length 0");
    save.WritePDFLine(">>");
    WriteStreamBody(save, {});
}

}  // namespace

void BuildPictureResources(DocumentState& doc, SaveInProgress& save) {
    const SaveInputs& in = doc.saveinputs;
    save.xobjres.clear();
    save.pictureplans.clear();
    std::set<std::pair<int32_t, int32_t>> planned;  // loaded objects already planned
    // Objects serving as the mask of a picture: also where the page draws one of them itself, its
    // samples stay coverage (a soft mask must stay a grey picture).
    std::set<std::pair<int32_t, int32_t>> masks;
    for (const TBild& b : doc.pictures.bilder) {
        if (b.bildisasmask && b.obj > 0) masks.insert({b.obj, b.gen});
        if (b.smasksetted && b.smaskobj > 0) masks.insert({b.smaskobj, b.smaskgen});
    }
    for (uint32_t i = 0; i < doc.pictures.bilder.count; ++i) {
        TBild& b = doc.pictures.bilder[i];
        bool loadednow = false;
        if (IsPicture(b) && (in.shrinkpdfnow || b.compressmode > 0)) {
            if (b.di.poi == nullptr && doc.pictures.ReadPicsCheck && !b.toinclude) {
                LoadOnePicture(doc, b);
                loadednow = b.di.poi != nullptr;
            }
            if (b.di.poi != nullptr && !b.toinclude) b.changed = true;
        }
        // A shrink decodes one picture at a time: what was decoded only to plan it is dropped
        // until it is written.
        auto release = [&](TPicturePlan* plan) {
            if (!loadednow || !in.shrinkpdfnow) return;
            b.di.Release();
            if (plan != nullptr) plan->reload = true;
        };
        if (!b.toinclude && b.changed) {
            // A mask's samples are coverage, not colour; it stays as loaded. So does a picture that
            // carries its own opacity, unless its pixels were changed: written anew it would be opaque.
            if (b.bildisasmask || masks.count({b.obj, b.gen}) || !IsPicture(b) || b.obj <= 0 || b.di.poi == nullptr ||
                (ShrinksInOwnSpace(in, false) && ShrinkWouldChangeFamily(b)) || OwnOpacityPictureAsLoaded(doc, b)) {
                b.changed = false;
                release(nullptr);
                continue;
            }
            if (!planned.insert({b.obj, b.gen}).second) {
                release(nullptr);
                continue;
            }
            TPicturePlan plan{i, false, b.obj, b.gen};
            plan.encoding = EncodingOf(doc, b, false, plan.jbig2);
            // A CMYK picture that would become an RGB JPEG or JPEG 2000 is coded in CMYK instead.
            if (ShrinksInOwnSpace(in, false) && plan.encoding == PictureEncoding::TrueColour && DeviceSampleComponents(b) == 4) {
                plan.encoding = PictureEncoding::DeviceSamples;
                plan.jbig2 = false;
            }
            if (plan.jbig2) plan.globals = save.Reserve();
            release(&plan);
            save.pictureplans.push_back(plan);
        } else if (b.toinclude) {
            const std::string name = WideToByteString(b.toincludename);
            if (b.toincludeonlyref) {
                if (b.obj > 0 && !name.empty())
                    AppendEntry(save.xobjres, name + " " + std::to_string(b.obj) + " " + std::to_string(b.gen) + " R");
                continue;
            }
            TPicturePlan plan{i, true, save.Reserve(), 0};
            plan.encoding = EncodingOf(doc, b, true, plan.jbig2);
            if (plan.jbig2) plan.globals = save.Reserve();
            if (!name.empty()) AppendEntry(save.xobjres, name + " " + std::to_string(plan.obj) + " 0 R");
            save.pictureplans.push_back(plan);
        }
    }
}

void MarkRewrittenPictures(const DocumentState& doc, SaveInProgress& save) {
    (void)doc;
    for (const TPicturePlan& plan : save.pictureplans) {
        if (!plan.added && plan.obj > 0 && static_cast<size_t>(plan.obj) < save.replaced.size())
            save.replaced[static_cast<size_t>(plan.obj)] = 1;
    }
}

void WritePictureObjects(DocumentState& doc, SaveInProgress& save) {
    for (const TPicturePlan& plan : save.pictureplans) {
        const size_t mark = save.out.size(), xrefs = save.xrefs.size();
        if (plan.added) {
            // Numbers are given out in the order the numbering pass reserved them.
            if (save.OpenObject() != plan.obj) save.failed = true;
        } else {
            save.OpenObjectAs(plan.obj, plan.gen);
        }
        if (plan.jbig2 && plan.globals != save.counter + 1) save.failed = true;
        if (plan.jbig2) ++save.counter;
        const bool written = WritePlanned(doc, save, plan);
        if (plan.reload) doc.pictures.bilder[plan.index].di.Release();
        // The CMYK and PDF/A saves rewrite pictures to change what they are, not their size.
        if (ShrinksInOwnSpace(doc.saveinputs, plan.added)) KeepLoadedWhenNotSmaller(doc, save, plan, mark, xrefs, written);
    }
    if (save.failed && save.failure.empty()) save.failure = u"a picture was not written under the number reserved for it";
}

}  // namespace halvora
