// A document of one 200 x 100 point page per kind of pattern and shading paint, of paths and of
// text, for the SVG export's tests: each page paints one kind, so a reader's picture of the page
// shows that kind. Every page names its pattern or shading "/X" followed by its page object's
// number, a name no other page gives.
#pragma once

#include "edit/pdf_builder.h"

#include <array>
#include <string>
#include <vector>

namespace halvora::testing {

struct PaintPage {
    const char* name;
    std::string content;
    std::string resources;  // the page's /Resources entries; "X N" names the page's object
    std::string object;     // the pattern or shading the page names as object N
    std::string extra = {};  // an object it names as "@" (a function stream, a glyph procedure), empty for none
};

inline std::string StreamObject(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The font resource of the pages of text.
inline constexpr const char* kSvgPaintHelvetica = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";

inline std::vector<PaintPage> SvgPaintPages() {
    const std::string redBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
    const std::string curved = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.2 0 0.6] /N 2 >>";
    const std::string stitched =
        "<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.6 0] "
        "/N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [0 0.6 0] /C1 [0 0 0.5] /N 1 >>] /Bounds [0.4] "
        "/Encode [0 1 0 1] >>";
    const std::string helvetica = kSvgPaintHelvetica;
    const std::string mesh("\x00\x14\x0a\xff\x00\x00\x00\xb4\x14\x00\xff\x00\x00\x64\x5a\x00\x00\xff", 18);
    // Two triangles over the whole page: red, green and blue corners, yellow at the top right.
    const std::string quad("\x00\x00\x00\xff\x00\x00\x00\xc8\x00\x00\xff\x00\x00\x00\x64\x00\x00\xff"
                           "\x01\xc8\x64\xff\xff\x00",
                           24);
    return {
        // A shading pattern whose matrix halves the axis and moves it: the gradient's transform.
        {"axial", "/Pattern cs /X scn 20 20 160 60 re f", "/Pattern << X N >>",
         "<< /PatternType 2 /Matrix [0.5 0 0 1 20 0] /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
         "/Coords [0 0 320 0] /Function " + redBlue + " /Extend [true true] >> >>"},
        // Inside a clip, not extended at either end: clear beyond the axis.
        {"axial-clipped", "q 10 10 180 80 re W n /X sh Q", "/Shading << X N >>",
         "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [50 0 150 0] /Function " + curved +
             " /Extend [false false] >>"},
        // A clip taken back by Q leaves the shading cut by the later clip only.
        {"clip-restored", "q 10 10 30 30 re W n Q q 100 0 100 100 re W n /X sh Q", "/Shading << X N >>",
         "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Function " + redBlue +
             " /Extend [true true] >>"},
        {"radial", "/Pattern cs /X scn 30 5 140 90 re f", "/Pattern << X N >>",
         "<< /PatternType 2 /Shading << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 50 10 100 50 45] "
         "/Function " + stitched + " /Extend [true true] >> >>"},
        {"radial-focus", "/X sh", "/Shading << X N >>",
         "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [80 50 0 100 50 45] /Function " + redBlue +
             " /Extend [false false] >>"},
        // Circles that grow from a circle beside them: no SVG gradient says it.
        {"radial-cone", "q 0 0 200 100 re W n /X sh Q", "/Shading << X N >>",
         "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [60 50 10 140 50 30] /Function " + redBlue +
             " /Extend [true true] >>"},
        {"function", "q 20 10 160 80 re W n /X sh Q", "/Shading << X N >>",
         "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [160 0 0 80 20 10] /Function @ >>",
         StreamObject("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{0.5}")},
        {"mesh", "/X sh", "/Shading << X N >>",
         StreamObject("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                      "/BitsPerFlag 8 /Decode [0 255 0 255 0 1 0 1 0 1]",
                      mesh)},
        // Red and blue squares of 5 points repeated inside a triangle.
        {"tiling", "/Pattern cs /X scn 20 10 m 180 10 l 100 90 l h f", "/Pattern << X N >>",
         StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
                      "1 0 0 rg 0 0 5 5 re f 0 0 1 rg 5 5 5 5 re f")},
        {"stroke", "/Pattern CS /X SCN 12 w 20 50 m 180 50 l S", "/Pattern << X N >>",
         "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 180 0] /Function " +
             redBlue + " /Extend [true true] >> >>"},
        // Text filled with a shading pattern: its elements' fill is the gradient. Each letter is a
        // show of its own, placed by the font's widths, so that a reader's own spacing of a run
        // does not count in its picture.
        {"text-axial",
         "/Pattern cs /X scn BT /F1 44 Tf 12 34 Td (S) Tj 29.348 0 Td (h) Tj 24.464 0 Td (a) Tj 24.464 0 Td (d) Tj "
         "24.464 0 Td (e) Tj 24.464 0 Td (d) Tj ET",
         "/Pattern << X N >> " + helvetica,
         "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 190 0] /Function " +
             redBlue + " /Extend [true true] >> >>"},
        // Turned a quarter left: the gradient still runs across the page, not along the text.
        {"text-turned",
         "/Pattern cs /X scn BT /F1 30 Tf 0 1 -1 0 110 8 Tm (T) Tj 18.33 0 Td (u) Tj 16.68 0 Td (r) Tj 9.99 0 Td (n) Tj ET",
         "/Pattern << X N >> " + helvetica,
         "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [80 0 120 0] /Function " +
             redBlue + " /Extend [true true] >> >>"},
        // Text filled with a tiling pattern: the picture cut to the glyphs of the text element.
        {"text-tiling", "/Pattern cs /X scn BT /F1 56 Tf 10 28 Td (Tiles) Tj ET", "/Pattern << X N >> " + helvetica,
         StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
                      "1 0 0 rg 0 0 5 5 re f 0 0 1 rg 5 5 5 5 re f")},
        // The same a glyph at a time, placed by the font's widths: one picture under all five.
        {"text-tiling-glyphs",
         "/Pattern cs /X scn BT /F1 56 Tf 10 28 Td (T) Tj 34.216 0 Td (i) Tj 12.432 0 Td (l) Tj 12.432 0 Td (e) Tj "
         "31.136 0 Td (s) Tj ET",
         "/Pattern << X N >> " + helvetica,
         StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
                      "1 0 0 rg 0 0 5 5 re f 0 0 1 rg 5 5 5 5 re f")},
        // A mesh and an axial shading with a background (shown beyond the axis, which does not
        // extend) a glyph at a time: one picture under the word, as for the tiling pattern.
        {"text-mesh-glyphs",
         "/Pattern cs /X scn BT /F1 56 Tf 10 28 Td (M) Tj 46.648 0 Td (e) Tj 31.136 0 Td (s) Tj 28 0 Td (h) Tj ET",
         "/Pattern << X N >> " + helvetica, "<< /PatternType 2 /Shading @ >>",
         StreamObject("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
                      "/Decode [0 255 0 255 0 1 0 1 0 1]",
                      quad)},
        {"text-background-glyphs",
         "/Pattern cs /X scn BT /F1 56 Tf 10 28 Td (S) Tj 37.352 0 Td (h) Tj 31.136 0 Td (a) Tj 31.136 0 Td (d) Tj "
         "31.136 0 Td (e) Tj ET",
         "/Pattern << X N >> " + helvetica,
         "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [60 0 140 0] /Background [1 0.8 0] "
         "/Function " + redBlue + " /Extend [false false] >> >>"},
    };
}

// More pages of paint that the EMF export paints as pictures: a curve stroked with a tiling
// pattern, and text of a Type3 font (whose glyphs are drawings, not
// outlines) filled with one. The font's glyph procedure is the page's extra object.
inline std::vector<PaintPage> PatternStrokeAndDrawnGlyphPages() {
    const std::string tiles =
        StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
                     "1 0 0 rg 0 0 5 5 re f 0 0 1 rg 5 5 5 5 re f");
    return {
        {"stroke-tiling-curve", "/Pattern CS /X SCN 10 w 20 20 m 80 120 120 -20 180 80 c S",
         "/Pattern << X N >>", tiles},
        {"text-type3-tiling", "/Pattern cs /X scn BT /F3 60 Tf 20 25 Td (aaa) Tj ET",
         "/Pattern << X N >> /Font << /F3 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
         "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a @ >> /Encoding << /Type /Encoding /Differences [97 /a] >> "
         "/FirstChar 97 /LastChar 97 /Widths [1000] /Resources << >> >> >>",
         tiles, StreamObject("", "1000 0 0 0 900 900 d1 0 0 m 900 0 l 450 900 l h f")},
    };
}

// The pages as one file: 1 catalog, 2 pages, then each page's page object, content, object and
// extra object (which the object or the resources name as "@").
inline std::string SvgPaintFixture(const std::vector<PaintPage>& pages = SvgPaintPages()) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (const PaintPage& p : pages) {
        const size_t first = objects.size() + 1;
        const std::string name = "/X" + std::to_string(first);
        std::string resources = p.resources;
        const size_t at = resources.find("X N");
        if (at != std::string::npos) resources.replace(at, 3, name + " " + std::to_string(first + 2) + " 0 R");
        if (const size_t ref = resources.find('@'); ref != std::string::npos)
            resources.replace(ref, 1, std::to_string(first + 3) + " 0 R");
        std::string content = p.content;
        if (const size_t x = content.find("/X "); x != std::string::npos) content.replace(x, 2, name);
        kids += std::to_string(first) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " + std::to_string(first + 1) +
                          " 0 R /Resources << " + resources + " >> >>");
        objects.push_back(StreamObject("", content));
        std::string object = p.object;
        if (const size_t ref = object.find('@'); ref != std::string::npos)
            object.replace(ref, 1, std::to_string(first + 3) + " 0 R");
        objects.push_back(object);
        objects.push_back(p.extra.empty() ? "null" : p.extra);
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return PdfOfObjects(objects);
}

}  // namespace halvora::testing
