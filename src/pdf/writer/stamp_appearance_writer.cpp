// Writes a standard stamp's generated appearance as a form XObject.
#include "pdf/writer/stamp_appearance_writer.h"

#include "model/comment_record.h"
#include "annotations/stamp_stream.h"
#include "pdf/writer/save_in_progress.h"

#include <string>

namespace halvora {

// Writes the generated appearance of a standard stamp as one complete stream object under the
// number already held in the comment; other comments, and stamps without an object number, write
// nothing.
void WriteStampAppearance(DocumentState& doc, SaveInProgress& save, const TComment& c) {
    if (c.name < kFirstStampName || c.appobj <= 0) return;
    save.OpenObjectAs(c.appobj, 0);
    // The stream is built before the dictionary, which needs its length and the W it sets: W 1000
    // gives a box 1200 wide.
    int32_t W = 0;
    const std::string path = StandardStampStream(doc, c, W);
    save.WritePDFLine("<< /Length " + std::to_string(path.size()) + " /Type /XObject /Subtype /Form /BBox [ 0 0 " +
                      std::to_string(W + 200) + " 1200 ] /FormType 1 /Matrix [ 1 0 0 1 0 0 ] /Name /FRM >>");
    save.WritePDFLineLF("stream");
    save.Write(path);
    // This line break is not counted in /Length.
    save.Write("\n");
    save.WritePDFLine("endstream");
    save.WritePDFLine("endobj");
}

}  // namespace halvora
