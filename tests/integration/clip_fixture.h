// A 200 x 100 page whose two shapes are painted and made the clip in one go (a fill with W, a fill
// and stroke with W*), inside the clip of the whole group (W n), which is larger than both and
// paints nothing: the page exports must draw it as readers do.
#pragma once

#include "edit/pdf_builder.h"

#include <string>
#include <vector>

namespace halvora::integration {

inline std::string PathsThatAlsoClipPdf() {
    const std::string content = "q 5 5 190 90 re W n q 0 0 1 rg 20 20 60 60 re W f Q "
                                "q 1 0 0 rg 0 0.5 0 RG 4 w 100 30 60 40 re W* B Q Q";
    return halvora::testing::PdfOfObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
}

}  // namespace halvora::integration
