#include "export/text_export.h"

#include "export/dxf_file.h"
#include "export/export_pages.h"
#include "foundation/utf.h"
#include "model/document_state.h"

namespace halvora {

namespace {

// Lines go to the file as their pages are laid out; only a block of bytes and the lines of the
// page at hand are held, however long the document.
class StreamedTextLines {
public:
    explicit StreamedTextLines(DxfFile& file) : file_(file) {}

    // Writes the lines, up to but not including the last when keeplast is set, and takes them
    // out of the list.
    void Take(TextLines& lines, bool keeplast) {
        const size_t n = keeplast && !lines.empty() ? lines.size() - 1 : lines.size();
        for (size_t i = 0; i < n; ++i) {
            bytes_ += ToUtf8(lines[i]);
            bytes_ += '\n';
            if (bytes_.size() >= kBlockBytes) Flush();
        }
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n));
    }

    void Flush() {
        file_.Write(bytes_);
        bytes_.clear();
    }

private:
    static constexpr size_t kBlockBytes = 1 << 16;
    DxfFile& file_;
    std::string bytes_;
};

}  // namespace

bool ExportTextFile(DocumentState& doc, const std::string& fname, const TextLayoutOptions& options) {
    if (doc.pages.count == 0) return false;
    DxfFile file;
    if (!file.Create(fname)) {
        ReportUnwritableFile(doc, fname);
        return false;
    }
    StreamedTextLines out(file);
    TextLines lines;
    LayoutDocumentText(doc, options, lines, [&](TextLines& sofar) { out.Take(sofar, true); });
    out.Take(lines, false);
    out.Flush();
    if (!file.Commit()) {
        ReportUnwritableFile(doc, fname);
        return false;
    }
    return true;
}

}  // namespace halvora
