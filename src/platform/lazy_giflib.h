// giflib, opened at the first GIF picture that is read or written instead of at start-up.
#pragma once

#include <gif_lib.h>

namespace halvora {

struct GiflibFunctions {
    decltype(&DGifOpen) dOpen = nullptr;
    decltype(&DGifSlurp) dSlurp = nullptr;
    decltype(&DGifCloseFile) dCloseFile = nullptr;
    decltype(&EGifOpen) eOpen = nullptr;
    decltype(&EGifPutScreenDesc) ePutScreenDesc = nullptr;
    decltype(&EGifPutImageDesc) ePutImageDesc = nullptr;
    decltype(&EGifPutLine) ePutLine = nullptr;
    decltype(&EGifCloseFile) eCloseFile = nullptr;
    decltype(&GifMakeMapObject) makeMapObject = nullptr;
    decltype(&GifFreeMapObject) freeMapObject = nullptr;
    // All of them are there; otherwise none is used and no GIF picture is read or written.
    bool complete = false;
};

const GiflibFunctions& Giflib();

}  // namespace halvora
