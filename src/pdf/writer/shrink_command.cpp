// The shrink: two saves through private temporary copies, each opened again.
#include "pdf/writer/shrink_command.h"

#include "foundation/atomic_file.h"
#include "foundation/io_error.h"
#include "foundation/temp_files.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace halvora {

namespace {

// Shrinks a document's pictures in two rounds, each saving to a temporary copy and opening that
// copy as the document. The second round runs with the reducing settings, which must be in
// saveinputs before its save starts. A scope object spans both rounds and restores the name, the
// picture qualities and the switch on return, failure or exception. A separate helper compares
// file sizes and puts the source's bytes over a larger result.
int32_t Truncated(double v) {
    if (!std::isfinite(v)) return 0;
    // The clamp keeps the value inside int32_t, where the cast is defined: 1e12 gives 2000000000,
    // -3.7 gives -3.
    return static_cast<int32_t>(std::trunc(std::clamp(v, -2.0e9, 2.0e9)));
}

// Puts the picture settings, the shrink switch and the document's name back on every way out.
class ShrinkScope {
public:
    // The name is copied up front because both rounds open the document under a temporary copy's
    // name.
    explicit ShrinkScope(DocumentState& doc) : doc_(doc), name_(doc.opening.afilename) {}
    ~ShrinkScope() {
        SaveInputs& in = doc_.saveinputs;
        in.dibsettings.RestoreStandingQualities(doc_.program.options.CompressEd);
        in.shrinkpdfnow = false;
        doc_.opening.afilename = name_;
        SetStateToModified(doc_);
    }
    ShrinkScope(const ShrinkScope&) = delete;
    ShrinkScope& operator=(const ShrinkScope&) = delete;

private:
    DocumentState& doc_;
    std::string name_;
};

// Saves the document into a private copy and opens the copy in its place.
bool SaveAndReopen(DocumentState& doc) {
    TempFile copy("decrpt", ".pdf");
    const bool saved = SavePDFNEW(doc, copy.name()) == 1;
    // Cleared after a failed save too; if the save throws, ShrinkScope's destructor clears it
    // instead.
    doc.saveinputs.shrinkpdfnow = false;
    return saved && openthePDFnow(doc, copy.name());
}

}  // namespace

bool ShrinkPDFExecute(DocumentState& doc, const ShrinkSettings& s) {
    if (doc.pages.count == 0) return false;
    ShrinkScope scope(doc);
    SaveInputs& in = doc.saveinputs;
    in.BWList = s.BWList;
    in.PalettePics = s.PalettePics;
    in.TrueColorPics = s.TrueColorPics;
    try {
        if (!SaveAndReopen(doc)) return false;
        in.shrinkpdfnow = true;
        in.reducerate = Truncated(s.ReduceResEd);
        in.limitpicwidth = s.LimitCheck;
        in.maxpicwidth = Truncated(s.MaxPixEd);
        in.dibsettings.SetJPEGQual(Truncated(s.JpegEd));
        // The fraction goes before the scaling: 50.9 becomes 50 and then 500.
        in.dibsettings.SetJPEG2000Qual(Truncated(s.Jpeg2000ED) * 10);
        return SaveAndReopen(doc);
    } catch (const IoError& e) {
        doc.services().messages.show(MessageKind::Error, FromUtf8(e.what()));
        return false;
    }
}

bool KeepSourceWhenSmaller(const std::string& source, const std::string& target, bool sound) {
    std::error_code ec;
    const auto in = std::filesystem::file_size(std::filesystem::u8path(source), ec);
    if (ec || !sound) return true;
    const auto out = std::filesystem::file_size(std::filesystem::u8path(target), ec);
    // Equal sizes keep the target.
    if (ec || out <= in) return true;
    std::ifstream file(std::filesystem::u8path(source), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) return false;
    // A read that stopped short must not replace the target with a cut-off file.
    if (bytes.size() != in) return false;
    return WriteFileAtomically(std::filesystem::u8path(target), bytes);
}

}  // namespace halvora
