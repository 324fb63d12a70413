// The flip-page web site: a page range as JPEG pictures with shaded edges and turned corners,
// white covers, the navigation pictures and "catalog.htm" made from the program's template.
#pragma once

#include "export/page_pictures.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvora {

// The number of book pages for a range of count pages: even, the extra page white.
int32_t FlipBookPages(int32_t count);

// The template with every "%%ANZPAGES%%" replaced by the number of double pages of n pages.
std::string FillFlipTemplate(std::string_view html, int32_t n);

// c blended with middle grey by weight g per cent.
uint8_t BlendWithGrey(int32_t c, int32_t g);

// The edge-shading weight of pixel (x, y) (y from the top) of output page e, before the 50 that
// is added: the binding side over 50 pixels, the other three edges over 10.
int32_t EdgeWeight(int32_t e, int32_t x, int32_t y, int32_t width, int32_t height);

// The 24-bit picture of output page e with shaded edges; then the same with the turned corner.
void ShadeEdges(dib& picture, int32_t e);
void TurnCorner(dib& picture, int32_t e);
// Every byte 255.
void FillWhite(dib& picture);

// The files of the site, in the order they are written.
inline constexpr const char* kNavigationPictures[] = {"vcr-start.gif",  "vcr-previous.gif",
                                                      "vcr-next.gif",   "vcr-end.gif",
                                                      "magnifying-glass-plus.gif", "magnifying-glass-minus.gif"};

struct FlipPagesResult {
    std::vector<std::string> files;
    bool written = false;  // the site was made (false: template missing or a file not written)
    bool cancelled = false;
};

// Writes the site into folder (created with its parents) from programfolder's "flippages.htm".
// A missing template: message 123 and nothing written. Shows progress, stops at Escape.
FlipPagesResult BuildFlipPages(DocumentState& doc, const std::filesystem::path& folder,
                               const std::filesystem::path& programfolder, const PagePictureOptions& options,
                               double screendpi, const PageRenderer& render, DibSettings& settings);

}  // namespace halvora
