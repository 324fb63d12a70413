// Fuzz target of the DXF and SVG exports of an interpreted page: the input is a page's content
// (with an image, a form and a font to find); the page is exported as DXF (with text as text, then
// as glyph outlines with arcs, in millimetres) and as SVG into this process's scratch files.
#include "fuzz_document.h"

#include "export/dxf_export.h"
#include "export/svg_export.h"

namespace {

using halvora::fuzzing::Stream;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> bodies = {
        /* 1 */ "<< /Type /Catalog /Pages 2 0 R >>",
        /* 2 */ "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        /* 3 */ "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 4 0 R /Resources << "
                "/Font << /F1 5 0 R >> /XObject << /Im1 6 0 R /Fm1 7 0 R >> >> >>",
        /* 4 */ Stream("", content),
        /* 5 */ "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        /* 6 */ Stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                       std::string("\x00\x80\xff\x40", 4)),
        /* 7 */ Stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /Font << /F1 5 0 R >> >>",
                       "0 0 m 50 50 l 25 0 25 50 0 25 c h S BT /F1 10 Tf (form) Tj ET"),
    };
    halvora::fuzzing::FuzzDocument f;
    if (!f.Open(halvora::fuzzing::ClassicPdf(bodies))) return 0;
    halvora::DocumentState& doc = *f.doc;
    doc.view.pageed = 1;
    halvora::DxfExportOptions options;
    halvora::DXFExportPage(doc, halvora::fuzzing::Scratch().Sibling(".dxf"), options);
    options.TextasVectorCheck = true;
    options.createarcsCheck = true;
    options.UsemmCheck = true;
    options.DonotExportWhiteLinesCheck = true;
    halvora::DXFExportPage(doc, halvora::fuzzing::Scratch().Sibling(".dxf"), options);
    halvora::SVGExportPage(doc, halvora::fuzzing::Scratch().Sibling(".svg"), true);
    return 0;
}
