// Writing and reading "zoroptions.dat": the fields in their fixed order, read group by group.
#include "foundation/options_file.h"

#include "foundation/atomic_file.h"
#include "foundation/length_prefixed_string.h"
#include "foundation/translation.h"
#include "foundation/utf.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace halvora {

namespace {

// ---- the per-user folder ----

// An environment folder counts only when it is set to an absolute path.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path UserDataFolder() {
    std::filesystem::path data = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (!data.empty()) return data;
    const std::filesystem::path home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) return home / ".local" / "share";
    return {};
}

// ---- field transfer ----

void WriteByte(std::ostream& out, bool checked) { out.put(checked ? 1 : 0); }

void WriteDouble(std::ostream& out, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    out.write(bytes, 8);
}

// Reads exactly n bytes or throws: a field cut by the end of the file is a failed read.
void ReadBytes(std::istream& in, unsigned char* bytes, std::streamsize n) {
    in.read(reinterpret_cast<char*>(bytes), n);
    if (in.gcount() != n) throw IoError("unexpected end of file");
}

uint8_t ReadByte(std::istream& in) {
    unsigned char b = 0;
    ReadBytes(in, &b, 1);
    return b;
}

double ReadDouble(std::istream& in) {
    unsigned char bytes[8];
    ReadBytes(in, bytes, 8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(bytes[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

// Single-precision settings are stored as doubles. A stored value beyond the range of a single
// becomes the largest single of its sign, since converting it as it is would be undefined.
float NarrowToSingle(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isfinite(value) && std::fabs(value) > kMax) return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

// The index k of 0 ... count-1 that equals value exactly, or -1.
int32_t ExactIndex(double value, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        if (value == static_cast<double>(k)) return k;
    }
    return -1;
}

// One reading group: it reads all its fields first and applies them only when all were there,
// so a group cut by the end of the file changes nothing.
using GroupReader = std::function<void(std::istream&, TOptions&)>;

std::vector<GroupReader> GroupReaders() {
    std::vector<GroupReader> g;
    // 1: field 3, the language. A value outside the actions leaves the checked action as it is.
    g.push_back([](std::istream& in, TOptions& o) {
        const int32_t language = ReadInt32LE(in);
        o.languagesetto = language;
        if (language >= 0 && language < kLanguageActions) o.languageaction = language;
    });
    g.push_back([](std::istream& in, TOptions& o) { o.ShowPDFCheck = ReadInt32LE(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.colorsetto = ReadInt32LE(in); });
    // 4: "English (mm)" counts only together with English.
    g.push_back([](std::istream& in, TOptions& o) {
        const int32_t english2 = ReadInt32LE(in);
        o.LanguageEnglish2 = english2 == 1 && o.languageaction == 0;
    });
    g.push_back([](std::istream& in, TOptions& o) { o.AddArialCheck = ReadInt32LE(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) {
        const double dpi = ReadDouble(in);
        const double zoom = ReadDouble(in);
        const int32_t scale = ReadInt32LE(in);
        o.printDPI = NarrowToSingle(dpi);
        o.printzoom = NarrowToSingle(zoom);
        o.printscaletopage = scale;
    });
    g.push_back([](std::istream& in, TOptions& o) {
        std::array<double, 4> v{};
        for (double& d : v) d = ReadDouble(in);
        const uint8_t physical = ReadByte(in);
        o.printmovex = NarrowToSingle(v[0]);
        o.printmovey = NarrowToSingle(v[1]);
        o.printmarginx = NarrowToSingle(v[2]);
        o.printmarginy = NarrowToSingle(v[3]);
        o.printusephysicalres = physical != 0;
    });
    g.push_back([](std::istream& in, TOptions& o) {
        const uint8_t scan = ReadByte(in);
        const uint8_t divide = ReadByte(in);
        o.ScanMultipleAtOnceCheck = scan != 0;
        o.DivideFormsCheck = divide != 0;
    });
    g.push_back([](std::istream& in, TOptions& o) { o.HintToDivideFormXobjects = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.ScanUsingWIAChecked = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.CompressAsJPEGCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.SelectiontypeSelectionneedstosurroundobject1 = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.ShowSplash = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.UseCMYK = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) {
        const int32_t line = ReadInt32LE(in);
        const int32_t fill = ReadInt32LE(in);
        o.shape1colorsetto = line;
        o.shape2colorsetto = fill;
    });
    // 16: the twelve predefined sizes, width then height of each kind.
    g.push_back([](std::istream& in, TOptions& o) {
        std::array<double, 12> v{};
        for (double& d : v) d = ReadDouble(in);
        float* sizes[12] = {&o.predefwidthform,  &o.predefheightform,  &o.predefwidthcheck, &o.predefheightcheck,
                            &o.predefwidthcombo, &o.predefheightcombo, &o.predefwidthlist,  &o.predefheightlist,
                            &o.predefwidthstamp, &o.predefheightstamp, &o.predefwidthother, &o.predefheightother};
        for (size_t i = 0; i < v.size(); ++i) *sizes[i] = NarrowToSingle(v[i]);
    });
    g.push_back([](std::istream& in, TOptions& o) {
        std::u16string edit1 = BlockReadWideString(in);
        const uint8_t other = ReadByte(in);
        std::u16string edit2 = BlockReadWideString(in);
        o.PDFSubjectLineForm.Edit1 = std::move(edit1);
        o.PDFSubjectLineForm.RadioButton2 = other != 0;
        o.PDFSubjectLineForm.Edit2 = std::move(edit2);
    });
    g.push_back([](std::istream& in, TOptions& o) {
        const uint8_t errors = ReadByte(in);
        const uint8_t rulers = ReadByte(in);
        o.ShowErrorMessagesCheck = errors != 0;
        o.Rulers1 = rulers != 0;
    });
    g.push_back([](std::istream& in, TOptions& o) { o.ShowNetWorkCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.DonotFillonStartUp = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) {
        const uint8_t addtext = ReadByte(in);
        const uint8_t font = ReadByte(in);
        o.AddTextForm.EmbedCheck = addtext != 0;
        o.FontForm.EmbedCheck = font != 0;
    });
    g.push_back([](std::istream& in, TOptions& o) {
        const double zoom2 = ReadDouble(in);
        const double zoom3 = ReadDouble(in);
        std::array<uint8_t, 4> b{};
        for (uint8_t& v : b) v = ReadByte(in);
        o.ZoomEd2 = zoom2;
        o.ZoomEd3 = zoom3;
        o.SaveSpaceCheck = b[0] != 0;
        o.ShowStatusBarCheck = b[1] != 0;
        o.ShowtoolMenuCheck = b[2] != 0;
        o.ShowToolBar = b[3] != 0;
    });
    g.push_back([](std::istream& in, TOptions& o) { o.ShowShadingCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) {
        const uint8_t addtext = ReadByte(in);
        const uint8_t font = ReadByte(in);
        o.AddTextForm.UnicodeCheck = addtext != 0;
        o.FontForm.UnicodeCheck = font != 0;
    });
    g.push_back([](std::istream& in, TOptions& o) { o.ShowPageSizeDialogCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.TrennED = ReadDouble(in); });
    g.push_back([](std::istream& in, TOptions& o) {
        std::array<int32_t, 6> v{};
        for (int32_t& i : v) i = ReadInt32LE(in);
        o.JamShellTree1Width = v[0];
        o.Panel2Height = v[1];
        o.ListView1Width = v[2];
        o.Panel30Width = v[3];
        o.AddPagesForm.JamShellTree1Width = v[4];
        o.AddPagesForm.PrefListBoxHeight = v[5];
    });
    g.push_back([](std::istream& in, TOptions& o) {
        const uint8_t kind = ReadByte(in);
        if (kind < kSelectionKinds) o.selectionkind = kind;
    });
    g.push_back([](std::istream& in, TOptions& o) { o.CompressEd = ReadDouble(in); });
    g.push_back([](std::istream& in, TOptions& o) { o.SaveUndoAfterEveryCharCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) {
        o.EmbedallnewfontsCheck = ReadByte(in) != 0;
        if (o.EmbedallnewfontsCheck) {
            o.AddTextForm.EmbedCheck = true;
            o.FontForm.EmbedCheck = true;
        }
    });
    g.push_back([](std::istream& in, TOptions& o) { o.DefZoomEd = ReadDouble(in); });
    g.push_back([](std::istream& in, TOptions& o) { o.DonotUseGDIPlusCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.LinieEd = ReadDouble(in); });
    g.push_back([](std::istream& in, TOptions& o) { o.NeverShowBorderCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.NoIconsInMainMenu = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.UseFormGridCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) {
        const int32_t colour = ReadInt32LE(in);
        const double width = ReadDouble(in);
        const int32_t fillmode = ReadInt32LE(in);
        o.AddTextForm.VarenColorComboBox2 = colour;
        o.AddTextForm.LinieEd = width;
        o.AddTextForm.FillModeCombo = fillmode;
    });
    g.push_back([](std::istream& in, TOptions& o) { o.AddStampToAllPagesCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.CreateBackupCopyCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.ShowVertexesCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) {
        const int32_t style = ExactIndex(ReadDouble(in), kStyleActions);
        if (style >= 0) o.styleindex = style;
    });
    g.push_back([](std::istream& in, TOptions& o) { o.ShowTransparentCheck = ReadByte(in) != 0; });
    g.push_back([](std::istream& in, TOptions& o) { o.streifenbilder = ReadByte(in) != 0; });
    return g;
}

bool AtEnd(std::istream& in) { return in.peek() == std::char_traits<char>::eof(); }

bool AskAndErase(Translation& translation, Prompter& prompter, const std::filesystem::path& progpath,
                 const char* filename) {
    if (!prompter.askYesNo(translation.LanguageMessage(183), false)) return false;
    std::error_code ignored;
    std::filesystem::remove(GetProgramDir(true, progpath) / filename, ignored);
    return true;
}

}  // namespace

std::filesystem::path GetProgramDir(bool create, const std::filesystem::path& progpath) {
    const std::filesystem::path data = UserDataFolder();
    if (data.empty()) return progpath / "";
    const std::filesystem::path folder = data / "Vorlund" / "Halvora 3" / "";
    if (create) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    return folder;
}

std::string OptionsFileBytes(const TOptions& o, int32_t TranslationLanguage) {
    std::ostringstream out;
    WriteInt32LE(out, 0);
    WriteInt32LE(out, o.AnsichtVORLUNDLeiste1 ? 1 : 0);
    WriteInt32LE(out, TranslationLanguage);
    WriteInt32LE(out, o.ShowPDFCheck ? 1 : 0);
    WriteInt32LE(out, o.colorsetto);
    WriteInt32LE(out, o.LanguageEnglish2 ? 1 : 0);
    WriteInt32LE(out, o.AddArialCheck ? 1 : 0);
    WriteDouble(out, o.printDPI);
    WriteDouble(out, o.printzoom);
    WriteInt32LE(out, o.printscaletopage);
    for (float v : {o.printmovex, o.printmovey, o.printmarginx, o.printmarginy}) WriteDouble(out, v);
    for (bool b : {o.printusephysicalres, o.ScanMultipleAtOnceCheck, o.DivideFormsCheck, o.HintToDivideFormXobjects,
                   o.ScanUsingWIAChecked, o.CompressAsJPEGCheck, o.SelectiontypeSelectionneedstosurroundobject1,
                   o.ShowSplash, o.UseCMYK}) {
        WriteByte(out, b);
    }
    WriteInt32LE(out, o.shape1colorsetto);
    WriteInt32LE(out, o.shape2colorsetto);
    for (float v : {o.predefwidthform, o.predefheightform, o.predefwidthcheck, o.predefheightcheck, o.predefwidthcombo,
                    o.predefheightcombo, o.predefwidthlist, o.predefheightlist, o.predefwidthstamp, o.predefheightstamp,
                    o.predefwidthother, o.predefheightother}) {
        WriteDouble(out, v);
    }
    BlockWriteWideString(out, o.PDFSubjectLineForm.Edit1);
    WriteByte(out, o.PDFSubjectLineForm.RadioButton2);
    BlockWriteWideString(out, o.PDFSubjectLineForm.Edit2);
    for (bool b : {o.ShowErrorMessagesCheck, o.Rulers1, o.ShowNetWorkCheck, o.DonotFillonStartUp, o.AddTextForm.EmbedCheck,
                   o.FontForm.EmbedCheck}) {
        WriteByte(out, b);
    }
    WriteDouble(out, o.ZoomEd2);
    WriteDouble(out, o.ZoomEd3);
    for (bool b : {o.SaveSpaceCheck, o.ShowStatusBarCheck, o.ShowtoolMenuCheck, o.ShowToolBar, o.ShowShadingCheck,
                   o.AddTextForm.UnicodeCheck, o.FontForm.UnicodeCheck, o.ShowPageSizeDialogCheck}) {
        WriteByte(out, b);
    }
    WriteDouble(out, o.TrennED);
    for (int32_t v : {o.JamShellTree1Width, o.Panel2Height, o.ListView1Width, o.Panel30Width,
                      o.AddPagesForm.JamShellTree1Width, o.AddPagesForm.PrefListBoxHeight}) {
        WriteInt32LE(out, v);
    }
    // One selection action is always checked; should none be, "all kinds" is written.
    const bool kindvalid = o.selectionkind >= 0 && o.selectionkind < kSelectionKinds;
    out.put(static_cast<char>(kindvalid ? o.selectionkind : 0));
    WriteDouble(out, o.CompressEd);
    WriteByte(out, o.SaveUndoAfterEveryCharCheck);
    WriteByte(out, o.EmbedallnewfontsCheck);
    WriteDouble(out, std::trunc(o.DefZoomEd));
    WriteByte(out, o.DonotUseGDIPlusCheck);
    WriteDouble(out, o.LinieEd);
    WriteByte(out, o.NeverShowBorderCheck);
    WriteByte(out, o.NoIconsInMainMenu);
    WriteByte(out, o.UseFormGridCheck);
    WriteInt32LE(out, o.AddTextForm.VarenColorComboBox2);
    WriteDouble(out, o.AddTextForm.LinieEd);
    WriteInt32LE(out, o.AddTextForm.FillModeCombo);
    WriteByte(out, o.AddStampToAllPagesCheck);
    WriteByte(out, o.CreateBackupCopyCheck);
    WriteByte(out, o.ShowVertexesCheck);
    const bool stylevalid = o.styleindex >= 0 && o.styleindex < kStyleActions;
    WriteDouble(out, stylevalid ? static_cast<double>(o.styleindex) : 0.0);
    WriteByte(out, o.ShowTransparentCheck);
    WriteByte(out, o.streifenbilder);
    return out.str();
}

bool SaveOptions(const TOptions& options, int32_t TranslationLanguage, const std::filesystem::path& progpath) {
    std::string bytes;
    try {
        bytes = OptionsFileBytes(options, TranslationLanguage);
    } catch (const IoError&) {
        return false;  // a subject line too long for its record
    }
    return WriteFileAtomically(GetProgramDir(true, progpath) / kOptionsFileName, bytes);
}

int32_t LoadOptions(TOptions& options, Translation& translation, MessageSink& messages,
                    const std::filesystem::path& progpath, bool noconfig) {
    options.languagesetto = 1;
    options.languageaction = 1;
    translation.TranslationLanguage = 1;
    if (noconfig) return 0;

    const std::filesystem::path name = GetProgramDir(false, progpath) / kOptionsFileName;
    std::ifstream in(name, std::ios::binary);
    if (!in) return 0;

    int32_t groups = 0;
    try {
        ReadInt32LE(in);  // always 0
        const int32_t panel = ReadInt32LE(in);
        options.AnsichtVORLUNDLeiste1 = panel == 1;
        groups = 1;
        for (const GroupReader& read : GroupReaders()) {
            if (AtEnd(in)) break;
            read(in, options);
            ++groups;
        }
    } catch (const IoError&) {
        messages.show(MessageKind::Error, translation.LanguageMessage(27) + FromUtf8(name.string()));
    }
    return groups;
}

bool DeleteConfigBtnExecute(Translation& translation, Prompter& prompter, const std::filesystem::path& progpath) {
    return AskAndErase(translation, prompter, progpath, kOptionsFileName);
}

bool DelStampsBtnExecute(Translation& translation, Prompter& prompter, const std::filesystem::path& progpath) {
    return AskAndErase(translation, prompter, progpath, kStampsFileName);
}

}  // namespace halvora
