/*
 * Finds the embedded program of a font record and writes its bytes to a file. SaveFontProgram gets
 * them from SavableFontProgram, where an empty span covers every reason for having nothing to
 * write. The span refers to the record's own data, so it must be used before that record changes.
 */
#include "edit/text/font_saving.h"

#include "foundation/atomic_file.h"
#include "foundation/utf.h"
#include "model/document_state.h"

#include <string_view>

namespace halvora {

namespace {

const TPDFFont* FontRecord(const DocumentState& doc, int32_t i) {
    if (i < 0 || static_cast<uint32_t>(i) >= doc.fontrecords.fonts.count) return nullptr;
    return &doc.fontrecords.fonts[static_cast<size_t>(i)];
}

}  // namespace

std::span<const uint8_t> SavableFontProgram(const DocumentState& doc, int32_t i) {
    const TPDFFont* f = FontRecord(doc, i);
    if (!f) return {};
    // An opened font that is not embedded may hold an installed face standing in for it: that
    // is not the document's program.
    const bool embedded = f->newfont ? f->embedfont : (f->embedded && !f->systemfontdata);
    if (!embedded) return {};
    return f->fontdata;
}

FontFileType ProposedFontFileType(const DocumentState& doc, int32_t i) {
    const TPDFFont* f = FontRecord(doc, i);
    // An index out of range has no record and gets OpenType, like the other font kinds.
    return f && f->fontsubtype == 1 ? FontFileType::CffType1 : FontFileType::OpenType;
}

bool SaveFontProgram(DocumentState& doc, int32_t i, const std::filesystem::path& file) {
    const std::span<const uint8_t> program = SavableFontProgram(doc, i);
    // No message here: only a failed write is reported, though both cases return false.
    if (program.empty()) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(program.data()), program.size());
    if (WriteFileAtomically(file, bytes)) return true;
    doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(file.string()));
    return false;
}

}  // namespace halvora
