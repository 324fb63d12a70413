// Files dropped on the page view: pictures are placed on the current page cascaded from the
// view's top-left corner, PDF files are appended as pages; other files are skipped.
#pragma once

#include "model/page_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

// Where the n-th dropped picture (1-based) goes on the page, in points of the page box, and the
// angle it is placed at.
struct DroppedPicturePlace {
    float picleft = 0, pictop = 0, picright = 0, picbottom = 0;  // picbottom <= pictop
    int32_t angle = 0;  // the page's /Rotate within -180 ... 180
};

struct DropView {
    double zoom = 100, dpi = 96;
    int32_t pageheight = 0;  // the current page's height in view pixels
    int32_t rotate = 0;      // the current page's /Rotate
    TPageBox pagebox;
};

// A 3-inch square 10 + 30 n pixels right of and below the view's top-left corner; with
// keepaspect the picture's width x height (pixels) shrinks the long side's neighbour.
DroppedPicturePlace PlaceDroppedPicture(int32_t n, const DropView& view, int32_t width, int32_t height,
                                        bool keepaspect);

struct DroppedPicture {
    std::string file;
    int32_t width = 0, height = 0;
    int32_t n = 0;  // its place among all dropped files, from 1: the cascade step
};

struct DroppedFiles {
    std::vector<DroppedPicture> pictures;  // files the picture readers can read
    std::vector<std::string> pdfs;         // other files named ".pdf" (any case)
};

// Sorts dropped files, in the order given, by what they are.
DroppedFiles SortDroppedFiles(const std::vector<std::string>& files);

}  // namespace halvora
