// What the opening of a file keeps in the document between and during openings.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

// What the opening keeps in the document between and during openings.
struct OpeningState {
    bool inopenfile = false;        // an opening runs; a nested openfilenow returns 0 at once
    std::string afilename;          // the document's file name
    bool invalidfilefound = false;  // the not-a-valid-PDF message was shown
    int64_t time1 = 0;              // steady-clock milliseconds when reading the file began
    // The version chosen for saving: item 0 ... 5 of the version box for headers "1.2" ... "1.7";
    // -1 while none is selected. Other headers leave it as it is.
    int32_t PDFVersionBox = -1;
    // (object, generation) pairs of the form's /CO array, collected by the form reader during one
    // opening and handed out as calculation orders at its end.
    std::vector<std::pair<int32_t, int32_t>> calcorders;
};

}  // namespace halvora
