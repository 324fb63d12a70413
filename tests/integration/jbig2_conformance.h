// The JBIG2 conformance files of the corpus (pdfjs/bitmap-*.pdf): which of them poppler
// misdecodes, and the plainly coded one whose picture they all show.
#pragma once

#include <set>
#include <string>

namespace halvora::integration {

// The bitmap-*.pdf files all code one test picture (399 x 400), each with other JBIG2 tools;
// the composite ones combine regions so that the page comes out the same again. Poppler, which
// pdfimages uses, misdecodes these 18: it reports errors for eight and silently gives other
// pixels for the rest. mutool gives the common picture for 11 of them (for the others it has
// none or, for halftone-composite, the wrong one), and our decoder gives it exactly for all 18,
// which a misdecoding would not hit. They are compared with pdfimages' picture of a plainly
// coded file.
inline const std::set<std::string> kPdfimagesWrong = {
    "bitmap-composite-and-xnor-halftone", "bitmap-halftone-composite",
    "bitmap-halftone-skip-dummy", "bitmap-halftone-skip-grid",
    "bitmap-halftone-skip-grid-template1", "bitmap-halftone-skip-grid-template2",
    "bitmap-halftone-skip-grid-template3", "bitmap-refine-customat-tpgron",
    "bitmap-refine-template1-tpgron", "bitmap-refine-tpgron",
    "bitmap-symbol-context-reuse", "bitmap-symbol-symhuff-texthuff",
    "bitmap-symbol-symhuff-texthuffB10B13", "bitmap-symbol-symhuffB5B3-texthuffB7B9B12",
    "bitmap-symbol-symhuffcustom-texthuffcustom", "bitmap-symbol-symhuffrefine-textrefine",
    "bitmap-symbol-symhuffrefineseveral", "bitmap-symbol-symhuffuncompressed-texthuff",
};
inline const char* const kPlainFile = "bitmap-mmr";

}  // namespace halvora::integration
