/*
 * Writes a page range as one RTF file in two passes. The first turns, interprets and releases one
 * page after another and puts its shapes and text into a temporary body file, while the colours
 * used gather in a shared table. The second writes the head with the finished table into the
 * target, copies the body behind it and commits. A failure in either pass ends in the same
 * message.
 */
#include "export/rtf_document.h"

#include "export/dxf_file.h"
#include "export/export_pages.h"
#include "export/rtf_output.h"
#include "export/rtf_shapes.h"
#include "export/rtf_text.h"
#include "foundation/ansi_code_page.h"
#include "foundation/temp_files.h"
#include "model/document_state.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

namespace halvora {

namespace {

// The page box widened by the boxes of the page's text.
RtfPaper PaperOf(const TPageBox& box, const std::vector<RtfRun>& runs) {
    // The corners of a page box may come in any order, so they are sorted here.
    RtfPaper p{std::min(box.x1, box.x2), std::min(box.y1, box.y2), std::max(box.x1, box.x2), std::max(box.y1, box.y2)};
    for (const RtfRun& r : runs) {
        p.left = std::min({p.left, r.left, r.right});
        p.right = std::max({p.right, r.left, r.right});
        p.bottom = std::min({p.bottom, r.top, r.bottom});
        p.top = std::max({p.top, r.top, r.bottom});
    }
    return p;
}

// The body of one page: paper size, its group, shapes, text and the group's end.
void AppendPage(RtfLines& out, RtfColours& colours, RtfMeasures& measures, DocumentState& doc, int32_t page,
                bool first) {
    std::vector<RtfRun> runs = PageRtfRuns(doc, page);
    const RtfPaper paper = PaperOf(doc.pages[static_cast<size_t>(page - 1)].pagebox, runs);
    if (!first) out.Append(u"{\\page");
    // RTF measures in twentieths of a point: a page 595 points wide gives \paperw11900.
    out.Append(u"\\paperw" + RtfRound((paper.right - paper.left) * 20));
    out.Append(u"\\paperh" + RtfRound((paper.top - paper.bottom) * 20));
    if (first) out.Append(u"{");
    SnapAndOrderRuns(runs);
    for (const ttext& t : doc.texte) {
        if (t.page != page) continue;
        if (t.objtyp == kObjPath && !t.saveclippath && !t.restoreclippath) {
            // AppendPathShape is not handed the colour table, so both colours of the path are
            // entered here.
            colours.Index(t.col1);
            colours.Index(t.col2);
            AppendPathShape(out, t, paper);
        } else if (t.objtyp == kObjPicture && t.bildnr != -2) {
            AppendPictureShape(out, doc, t, paper);
        }
    }
    // The text follows the page's shapes, and its colours enter the same table.
    AppendTextFlow(out, colours, measures, runs, paper);
    out.Append(u"\\par}");
    out.WriteLine();
}

}  // namespace

bool ExportRtfFile(DocumentState& doc, const std::string& fname, std::optional<std::pair<int32_t, int32_t>> range) {
    const auto count = static_cast<int32_t>(doc.pages.count);
    if (count == 0) return false;
    const auto [first, last] = range.value_or(std::pair{1, count});
    // An empty range such as 1 to 0 passes this check and gives a file without pages.
    if (first <= last && (first < 1 || last > count)) return false;

    // The body goes to a private file first: the colour table in front of it names the colours
    // of every object written, which are known only at the end.
    std::optional<TempFile> body;
    try {
        body.emplace("rtfbody", ".rtf");
    } catch (const IoError&) {
        ReportUnwritableFile(doc, fname);
        return false;
    }
    std::ofstream bodyfile(body->name(), std::ios::binary | std::ios::trunc);
    const auto sink = [&bodyfile](std::u16string_view line) {
        const std::string bytes = UnicodeToAnsi(line);
        bodyfile.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bodyfile.put('\n');
    };
    RtfLines out(sink);
    RtfColours colours;
    RtfMeasures measures;
    for (int32_t j = first; j <= last; ++j) {
        ShowPageProgress(doc, j, count);
        TurnRotatedPage(doc, j);
        doc.view.pageed = j;
        // Leaving the loop still runs the steps below, so a cancelled export ends with its closing
        // brace and is committed like a full one.
        if (doc.services().progress.cancelled()) break;
        InterpretPageAfresh(doc, j);
        AppendPage(out, colours, measures, doc, j, j == first);
        ReleasePageAfterExport(doc, j);
    }
    // This closes the group that the head, written later in front of the body, opens with
    // "{\rtf1".
    out.Append(u"}");
    out.WriteLine();
    doc.services().progress.step(0);
    // Closing flushes the last bytes before the file is read back, and a failed write at any point
    // shows in the stream's state below.
    bodyfile.close();

    DxfFile file;
    bool ok = static_cast<bool>(bodyfile) && file.Create(fname);
    if (ok) {
        std::u16string head = u"{\\rtf1\\ansi";
        head += colours.Table() + u"\n";
        head += u"\\margl000\\margr000\\margt000\\margb000\\viewkind1";
        file.Write(UnicodeToAnsi(head));
        std::ifstream in(body->name(), std::ios::binary);
        std::vector<char> chunk(1 << 16);
        while (in) {
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            // The last read is usually short, so gcount gives the length: 70,000 bytes arrive as
            // 65,536 and 4,464.
            file.Write(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())));
        }
        // The loop also ends on a read error or when the body could not be opened; only a true end
        // of file may replace the target.
        ok = in.eof() && file.Commit();
    }
    if (!ok) ReportUnwritableFile(doc, fname);
    return ok;
}

}  // namespace halvora
