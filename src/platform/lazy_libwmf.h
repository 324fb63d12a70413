// libwmf, opened at the first metafile the Word reader plays instead of at start-up: it loads
// libjpeg and the X11 client libraries in turn, which no other run needs.
#pragma once

#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace halvora {

struct LibwmfFunctions {
    decltype(&wmf_api_create) apiCreate = nullptr;
    decltype(&wmf_api_destroy) apiDestroy = nullptr;
    decltype(&wmf_mem_open) memOpen = nullptr;
    decltype(&wmf_mem_close) memClose = nullptr;
    decltype(&wmf_scan) scan = nullptr;
    decltype(&wmf_play) play = nullptr;
    // The gd device, handed to wmf_api_create as its drawing function.
    decltype(&wmf_gd_function) gdFunction = nullptr;
    // All of them are there; otherwise none is used and no metafile is played.
    bool complete = false;
};

const LibwmfFunctions& Libwmf();

}  // namespace halvora
