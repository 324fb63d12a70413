/*
 * Fills a table of libwmf's functions at the first call of Libwmf() and returns that same table
 * afterwards.
 */
#include "platform/lazy_libwmf.h"

#include "platform/lazy_library.h"

namespace halvora {

const LibwmfFunctions& Libwmf() {
    static const LibwmfFunctions functions = [] {
        static LazyLibrary library("libwmf-0.2.so.7");
        LibwmfFunctions f;
        // The first function not found ends the chain: the members after it stay null and complete
        // is false.
        f.complete = library.Load(f.apiCreate, "wmf_api_create") && library.Load(f.apiDestroy, "wmf_api_destroy") &&
                     library.Load(f.memOpen, "wmf_mem_open") && library.Load(f.memClose, "wmf_mem_close") &&
                     library.Load(f.scan, "wmf_scan") && library.Load(f.play, "wmf_play") &&
                     library.Load(f.gdFunction, "wmf_gd_function");
        return f;
    }();
    return functions;
}

}  // namespace halvora
