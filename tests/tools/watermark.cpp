// Test-support program: the batch watermark tool without its window. Not part of the product.
//
//   watermark S.pws [--dump] [--save OUT.pws] [--run] [--font2 FACE SIZE] [--embed] [--unicode]
//
// Loads the settings file S over the window's first settings (a file it refuses: a message on
// stderr, exit 2). --dump prints every setting as JSON keyed by the window's control names (the
// picture as width, height and the SHA-256 of its rows); --save writes them to OUT; --run
// processes S's file list with text 2 in FACE at SIZE points (Arial 12 unless given) and prints
// {"result": R, "files": [{"source", "output", "ok", "message"}]}; R is "ok" and the exit status 0
// only when every file was written, else "failed" and 1.
//
//   watermark --serve OUT ERR
//
// runs one run after another in one process (tool_server.h): a test that loads hundreds of
// settings files starts the sanitized program once instead of once for each.
#include "tool_server.h"
#include "probe_sections.h"
#include "sha256_hex.h"

#include "app/new_picture.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "platform/headless_services.h"
#include "tools/watermark/pws_file.h"
#include "tools/watermark/watermark_batch.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace halvora;
using probe::JsonNumber;
using probe::JsonString;

class Object {
public:
    Object& Add(const std::string& key, const std::string& json) {
        text_ += (text_.empty() ? "{" : ", ") + JsonString(key) + ": " + json;
        return *this;
    }
    Object& Num(const std::string& key, double v) { return Add(key, JsonNumber(v)); }
    Object& Flag(const std::string& key, bool v) { return Add(key, v ? "true" : "false"); }
    Object& Str(const std::string& key, const std::string& v) { return Add(key, JsonString(v)); }
    Object& Wide(const std::string& key, std::u16string_view v) { return Str(key, ToUtf8(v)); }
    std::string Text() const { return text_.empty() ? "{}" : text_ + "}"; }

private:
    std::string text_;
};

std::string FontJson(const WatermarkFont& f) {
    return Object()
        .Wide("face", f.face)
        .Num("size", f.size)
        .Flag("bold", f.bold)
        .Flag("italic", f.italic)
        .Flag("underline", f.underline)
        .Flag("strikeout", f.strikeout)
        .Num("charset", f.charset)
        .Num("pitch", f.pitch)
        .Num("pixelsperinch", f.pixelsperinch)
        .Num("colour", f.colour)
        .Text();
}

// A text's controls; suffix "" for text 1 and "2" for text 2 (its page fields are named apart).
void AddText(Object& o, const TextMark& t, bool second) {
    const std::string k = second ? "2" : "";
    o.Num("PosXEd" + k, t.posx).Num("PosYEd" + k, t.posy);
    o.Num("PosXEdin" + k, InchOf(t.posx)).Num("PosYEdin" + k, InchOf(t.posy));
    o.Wide(second ? "Memo2" : "Memo1", t.text);
    o.Flag("AddTextCheck" + k, t.pages == MarkPages::All);
    o.Flag("AddTextOnePageCheck" + k, t.pages == MarkPages::Range);
    o.Flag("AddNoTextCheck" + k, t.pages == MarkPages::None);
    o.Num(second ? "TextPageEd_2" : "TextPageEd", t.firstpage);
    o.Num(second ? "TextPageEd2_2" : "TextPageEd2", t.lastpage);
    o.Num(second ? "VarenColorComboBox2" : "VarenColorComboBox1", t.colour);
    o.Num("WinkelEd" + k, t.angle);
    o.Flag("PasteinBackCheck" + k, t.inback);
    o.Num("StartEd" + k, t.startnumber);
    o.Flag("TextrechtsCheck" + k, t.fromright);
    o.Flag("TextobenCheck" + k, t.fromtop);
    o.Add(second ? "FontDialog2" : "FontDialog1", FontJson(t.font));
}

std::string Dump(const WatermarkSettings& s) {
    Object o;
    std::string files = "[";
    for (size_t i = 0; i < s.files.size(); ++i) files += (i ? ", " : "") + JsonString(s.files[i]);
    o.Add("ListBox1", files + "]");
    AddText(o, s.text1, false);
    AddText(o, s.text2, true);
    const PictureMark& p = s.pic;
    o.Num("PicPosxEd", p.posx).Num("PicPosyEd", p.posy).Num("PicwidEd", p.width).Num("PicheiEd", p.height);
    o.Num("PicPosxEdin", InchOf(p.posx)).Num("PicPosyEdin", InchOf(p.posy));
    o.Num("PicwidEdin", InchOf(p.width)).Num("PicheiEdin", InchOf(p.height));
    o.Flag("SverHCheck", p.keepaspect).Flag("PicPasteBackCheck", p.inback);
    o.Flag("AddPicCheck", p.pages == MarkPages::All);
    o.Flag("AddPicToOnePageCheck", p.pages == MarkPages::Range);
    o.Flag("NoPicChecked", p.pages == MarkPages::None);
    o.Num("PicPageEd", p.firstpage).Num("PicPageEd2", p.lastpage);
    o.Flag("AddTransCheck", p.transparent).Num("TransColorBox", p.transcolour).Num("TolEd", p.tolerance);
    o.Flag("BildrechtsCheck", p.fromright);
    const size_t rows = static_cast<size_t>(p.picture.bytew) * static_cast<size_t>(DibHeight(p.picture));
    o.Add("picture", Object()
                         .Num("width", DibWidth(p.picture))
                         .Num("height", DibHeight(p.picture))
                         .Str("rows_sha256", testing::Sha256Hex(std::span<const uint8_t>(p.picture.poi, rows)))
                         .Text());
    o.Num("FOpaEd", s.opacity).Flag("ShowPDFCheck", s.showpdf).Str("OutDirEd", s.outdir);
    o.Str("OpenDialog1", s.sourcedir).Str("OpenDialog2", s.picturedir);
    o.Str("OpenDialog3", s.settingsopendir).Str("SaveDialog1", s.settingssavedir);
    return o.Text() + "\n";
}

std::string RunJson(const WatermarkBatchResult& r) {
    std::string files = "[";
    for (size_t i = 0; i < r.files.size(); ++i) {
        const WatermarkFileResult& f = r.files[i];
        files += (i ? ", " : "") + Object()
                                       .Str("source", f.source)
                                       .Str("output", f.output)
                                       .Flag("ok", f.ok)
                                       .Str("message", f.message)
                                       .Text();
    }
    Object o;
    o.Str("result", r.AllWritten() ? "ok" : "failed").Add("files", files + "]");
    if (!r.refused.empty()) o.Str("refused", r.refused);
    return o.Text() + "\n";
}

int Usage() {
    std::fprintf(stderr, "usage: watermark S.pws [--dump] [--save OUT.pws] [--run] [--font2 FACE SIZE] [--embed] "
                         "[--unicode]\n");
    return 2;
}

// One run; a holds the arguments after the program's name.
int Run(const std::vector<std::string>& a) {
    if (a.empty()) return Usage();
    const std::string settingsfile = a[0];
    bool dump = false, run = false;
    std::string saveas;
    WatermarkRunOptions options;
    options.addpicture = [](DocumentState& doc, const dib& d, bool transparent, uint32_t colour, uint32_t tolerance) {
        return AddNewDIBPicNow(doc, d, transparent, colour, tolerance, "Watermark");
    };
    WatermarkFont font2;
    const size_t argc = a.size();
    for (size_t i = 1; i < argc; ++i) {
        const std::string_view arg = a[i];
        if (arg == "--dump") {
            dump = true;
        } else if (arg == "--run") {
            run = true;
        } else if (arg == "--embed") {
            options.embed = true;
        } else if (arg == "--unicode") {
            options.unicode = true;
        } else if (arg == "--save" && i + 1 < argc) {
            saveas = a[++i];
        } else if (arg == "--font2" && i + 2 < argc) {
            font2.face = FromUtf8(a[++i]);
            font2.size = std::atoi(a[++i].c_str());
        } else {
            return Usage();
        }
    }
    PwsReadResult loaded = LoadPwsFile(settingsfile, WatermarkSettings());
    if (!loaded.settings) {
        std::fprintf(stderr, "watermark: %s: %s\n", settingsfile.c_str(), loaded.error.c_str());
        return 2;
    }
    WatermarkSettings& s = *loaded.settings;
    if (dump) std::fputs(Dump(s).c_str(), stdout);
    if (!saveas.empty() && !SavePwsFile(saveas, s)) {
        std::fprintf(stderr, "watermark: %s cannot be written\n", saveas.c_str());
        return 1;
    }
    if (!run) return 0;
    font2.colour = s.text2.font.colour;
    s.text2.font = font2;
    HeadlessServices services;
    DocumentState doc(services.services());
    const WatermarkBatchResult r = RunWatermarkBatch(doc, s, options);
    std::fputs(RunJson(r).c_str(), stdout);
    return r.AllWritten() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return halvora::testing::ServeOrRun(argc, argv, [](int n, char** v) {
        return Run(std::vector<std::string>(v + 1, v + n));
    });
}
