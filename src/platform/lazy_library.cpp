/*
 * Opens the library once, at the first lookup, and does not retry a failed open.
 */
#include "platform/lazy_library.h"

#include <dlfcn.h>

namespace halvora {

void* LazyLibrary::Symbol(const char* name) {
    std::call_once(opened_, [this] { handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL); });
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace halvora
