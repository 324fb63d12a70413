// "Remove white margins...": the page rendered upright at one pixel per point, and its crop box
// fitted to what is not white.
#pragma once

#include "render/view_host.h"

#include <cstdint>

namespace halvora {

class DocumentState;

// True when the crop box of 1-based page `page` changed; sdpi is the screen's pixels per inch.
bool RemoveWhiteMarginsExecute(DocumentState& doc, ViewHost& host, int32_t page, double sdpi);

}  // namespace halvora
