// jbig2dec, opened at the first JBIG2 picture that is decoded instead of at start-up: a text or
// drawing export of a scanned page never loads it. Built only where jbig2dec's header is.
#pragma once

#include <cstdint>
#include <cstdio>
extern "C" {
#include <jbig2.h>
}

namespace halvora {

struct Jbig2decFunctions {
    decltype(&jbig2_ctx_new_imp) ctxNew = nullptr;
    decltype(&jbig2_ctx_free) ctxFree = nullptr;
    decltype(&jbig2_data_in) dataIn = nullptr;
    decltype(&jbig2_make_global_ctx) makeGlobalCtx = nullptr;
    decltype(&jbig2_global_ctx_free) globalCtxFree = nullptr;
    decltype(&jbig2_page_out) pageOut = nullptr;
    decltype(&jbig2_complete_page) completePage = nullptr;
    decltype(&jbig2_release_page) releasePage = nullptr;
    // All of them are there; otherwise none is used and our own decoder's page stands.
    bool complete = false;
};

const Jbig2decFunctions& Jbig2dec();

}  // namespace halvora
