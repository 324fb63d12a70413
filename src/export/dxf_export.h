// The DXF export of a page: a TABLES section with one line type and 256 layers named after the
// colour indexes, an ENTITIES section with the page's paths and texts, and the end marker. The
// coordinates are the page's own, divided by the unit (inch or millimetre).
#pragma once

#include "model/dxf_options.h"

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

// The outcome of one export: whether the file was written, and how many path objects the page
// had (clips and q/Q markers not counted).
struct DxfExportResult {
    bool written = false;
    int32_t vectorcount = 0;
};

// Writes the current page (doc.view.pageed) into fname. Turns logically rotated pages physically
// first, as every export does. False, with nothing written, for a page number outside the
// document or a file that cannot be written (message 5).
DxfExportResult DXFExportPage(DocumentState& doc, const std::string& fname, const DxfExportOptions& options);

// The export command: the chosen page range into fname; message 161 when the page held no path
// object. Returns what DXFExportPage returned.
DxfExportResult DXFExportFile(DocumentState& doc, const std::string& fname, const DxfExportOptions& options);

// The file name the export offers for a document: its extension replaced by ".dxf".
std::string DxfNameForDocument(const std::string& afilename);

}  // namespace halvora
