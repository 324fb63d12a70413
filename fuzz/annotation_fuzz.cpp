// Fuzz target of the annotation and form-field readers: the input's pieces (cut at "%%%%") are
// two annotation dictionaries, an appearance stream's content, the form's dictionary entries and
// a field parent. The opening reads the page's annotations, their appearances (interpreted) and
// the form with its fields, values and calculation order.
#include "fuzz_document.h"

namespace {

using halvora::fuzzing::Stream;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = halvora::fuzzing::Parts(data, size, 5);
    const std::vector<std::string> bodies = {
        /* 1 */ "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 9 0 R] /CO [5 0 R] " + parts[3] + " >> >>",
        /* 2 */ "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        /* 3 */ "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [5 0 R 6 0 R 8 0 R] "
                "/Resources << /Font << /Helv 10 0 R >> >> >>",
        /* 4 */ Stream("", "0 0 m 100 100 l S"),
        /* 5 */ parts[0],
        /* 6 */ parts[1],
        /* 7 */ Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /Helv 10 0 R >> >>",
                       parts[2]),
        /* 8 */ "<< /Type /Annot /Subtype /Widget /Parent 9 0 R /Rect [10 10 110 30] /P 3 0 R /AP << /N 7 0 R "
                "/D << /Off 7 0 R /On 7 0 R >> >> /AS /On /MK << /BG [1 1 0] /BC [0 0 1] /CA (4) >> "
                "/DA (/Helv 0 Tf 0 g) /F 4 >>",
        /* 9 */ parts[4],
        /* 10 */ "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    halvora::fuzzing::FuzzDocument f;
    f.Open(halvora::fuzzing::ClassicPdf(bodies));
    return 0;
}
