// Small PDF files for the editing tests. Every page has the same resources: the font /F1
// (Helvetica), the 2 x 2 RGB picture /Im1 and the graphics state /GS1 (stroke opacity 0.5).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace halvora::testing {

inline const std::string kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// A classic file: objects numbered from 1 in order, the catalog first unless root says otherwise.
inline std::string PdfOfObjects(const std::vector<std::string>& objects, const std::string& trailerextra = "",
                                const std::string& version = "1.4", int root = 1) {
    std::string pdf = "%PDF-" + version + "\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + std::to_string(root) + " 0 R " +
           trailerextra + ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// A complete PDF file with one 200 x 200 point page per content text; with shared set every page
// uses the first content stream (the other texts only count the pages); with bare set the pages
// after the first have no resources; font replaces the dictionary of /F1, which inlinefont writes
// into the resources instead of object 3. extra objects (a font's glyph streams) follow the pages,
// numbered from 6 + 2 x pages.
inline std::string BuildPdf(const std::vector<std::string>& contents, bool shared = false, bool bare = false,
                            const std::string& font = kHelvetica, bool inlinefont = false,
                            const std::vector<std::string>& extra = {}) {
    std::vector<std::string> objects;
    const size_t pages = contents.size();
    // 1 catalog, 2 pages, 3 font, 4 picture, 5 graphics state, then page and content pairs.
    std::string kids;
    for (size_t i = 0; i < pages; ++i) kids += std::to_string(6 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    objects.push_back(font);
    const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    objects.push_back("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /Length 12 >>\nstream\n" + pixels + "\nendstream");
    objects.push_back("<< /Type /ExtGState /CA 0.5 >>");
    for (size_t i = 0; i < pages; ++i) {
        const size_t content = shared ? 7 : 7 + 2 * i;
        const std::string f1 = inlinefont ? font : "3 0 R";
        const std::string resources = bare && i > 0 ? "<< >>"
                                                    : "<< /Font << /F1 " + f1 +
                                                          " >> /XObject << /Im1 4 0 R >> /ExtGState << /GS1 5 0 R >> >>";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(content) +
                          " 0 R /Resources " + resources + " >>");
        const std::string& c = contents[shared ? 0 : i];
        objects.push_back("<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c + "\nendstream");
    }
    objects.insert(objects.end(), extra.begin(), extra.end());
    return PdfOfObjects(objects);
}

}  // namespace halvora::testing
