// The page walk that the text, CSV and RTF exports share: a logically rotated page is turned
// physically first (the document keeps that), then the page is interpreted afresh into the
// page-object list, and its objects and decoded content are let go once it is written, so a long
// document is never held interpreted whole.
#pragma once

#include "pdf/content/record_sink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct TPageBox;

// Turns page (1-based) physically by minus its rotation and gives it rotation 0.
void TurnRotatedPage(DocumentState& doc, int32_t page);

// Drops all interpretation and interprets page (1-based) into doc.texte. Form XObjects are split
// as the document's options say, into the interpreter's own bytes, so the export leaves the page's
// content as it was: content as the file gives it is let go (read again on the next use), changed
// content is copied. False when the page's content cannot be read (the page then has no objects).
// With a sink, each finished record is offered to it and the records it takes are not kept.
bool InterpretPageAfresh(DocumentState& doc, int32_t page, const RecordSink& sink = {});

// Lets the page's objects and decoded content go; the page is interpreted again when next shown.
// The pages of a mapped file read for the pages written go too when GiveBackFilePagesAfter says so.
void ReleasePageAfterExport(DocumentState& doc, int32_t page);

// Giving back the file's pages and reading them again for the next page costs more than holding a
// few hundred kilobytes of them (on a long manual of small pages, a third of a text export's time):
// they are given back after every page that may have brought the file's pages read since the last
// time to kFileBytesHeldAtMost, judged by the file's bytes per page but at least kFaultAroundBytes
// a page, and after the last page.
inline constexpr uint64_t kFileBytesHeldAtMost = 512 * 1024;
inline constexpr uint64_t kFaultAroundBytes = 64 * 1024;
bool GiveBackFilePagesAfter(const DocumentState& doc, int32_t page);

// Which codes of a text record are on the page box, judged by each glyph's origin and advance:
// text beyond the box is not shown on the page, and the exports leave it out as viewers and text
// extraction do. One entry per code.
std::vector<bool> GlyphsOnPage(const ttext& t, const TPageBox& box);

// Progress for page i of n: the bar at i * 100 / n and the label "i / n".
void ShowPageProgress(DocumentState& doc, int32_t page, int32_t count);

// The message for a file that cannot be written (message 5 and the name), as an error box.
void ReportUnwritableFile(DocumentState& doc, const std::string& fname);

}  // namespace halvora
