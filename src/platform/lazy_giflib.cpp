#include "platform/lazy_giflib.h"

#include "platform/lazy_library.h"

namespace halvora {

const GiflibFunctions& Giflib() {
    static const GiflibFunctions functions = [] {
        static LazyLibrary library("libgif.so.7");
        GiflibFunctions f;
        f.complete = library.Load(f.dOpen, "DGifOpen") && library.Load(f.dSlurp, "DGifSlurp") &&
                     library.Load(f.dCloseFile, "DGifCloseFile") && library.Load(f.eOpen, "EGifOpen") &&
                     library.Load(f.ePutScreenDesc, "EGifPutScreenDesc") &&
                     library.Load(f.ePutImageDesc, "EGifPutImageDesc") && library.Load(f.ePutLine, "EGifPutLine") &&
                     library.Load(f.eCloseFile, "EGifCloseFile") &&
                     library.Load(f.makeMapObject, "GifMakeMapObject") &&
                     library.Load(f.freeMapObject, "GifFreeMapObject");
        return f;
    }();
    return functions;
}

}  // namespace halvora
