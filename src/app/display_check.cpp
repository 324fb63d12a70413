// The display check without the window libraries.
#include "app/display_check.h"

#include <dlfcn.h>

#include <cstdlib>

namespace halvora {

namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Qt ends the process when it cannot reach the X display it is given, so the display is tried
// first through the X connection library Qt itself uses (when it is there to ask).
bool XDisplayReachable() {
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) return true;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool reachable = true;
    if (connect && hasError && disconnect) {
        void* c = connect(nullptr, nullptr);
        reachable = c && hasError(c) == 0;
        if (c) disconnect(c);
    }
    dlclose(xcb);
    return reachable;
}

}  // namespace

bool DisplayAvailable() {
    if (Set("QT_QPA_PLATFORM") || Set("WAYLAND_DISPLAY")) return true;
    return Set("DISPLAY") && XDisplayReachable();
}

}  // namespace halvora
