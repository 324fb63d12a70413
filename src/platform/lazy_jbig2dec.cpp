#if __has_include(<jbig2.h>)
#include "platform/lazy_jbig2dec.h"

#include "platform/lazy_library.h"

namespace halvora {

const Jbig2decFunctions& Jbig2dec() {
    static const Jbig2decFunctions functions = [] {
        static LazyLibrary library("libjbig2dec.so.0");
        Jbig2decFunctions f;
        f.complete = library.Load(f.ctxNew, "jbig2_ctx_new_imp") && library.Load(f.ctxFree, "jbig2_ctx_free") &&
                     library.Load(f.dataIn, "jbig2_data_in") &&
                     library.Load(f.makeGlobalCtx, "jbig2_make_global_ctx") &&
                     library.Load(f.globalCtxFree, "jbig2_global_ctx_free") &&
                     library.Load(f.pageOut, "jbig2_page_out") &&
                     library.Load(f.completePage, "jbig2_complete_page") &&
                     library.Load(f.releasePage, "jbig2_release_page");
        return f;
    }();
    return functions;
}

}  // namespace halvora
#endif
