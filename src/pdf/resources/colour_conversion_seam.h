// Kept for the files that still include it: the colour services now live in the colour-space
// records and the pixel converters.
#pragma once

#include "pdf/resources/colour_space_record.h"
#include "model/pixel_colour.h"
