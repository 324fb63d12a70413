// A shared library opened when a function of it is first asked for instead of at start-up, so
// that a run that never needs it (a command-line export) loads neither it nor the libraries it
// loads in turn.
#pragma once

#include <mutex>

namespace halvora {

class LazyLibrary {
public:
    // soname: the library's run-time name, as the linker would record it; the build checks that
    // the library it finds has that name (cmake/Dependencies.cmake).
    explicit LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Sets `function` to the named function; false (and null) when the library cannot be opened
    // or lacks the function: the caller then behaves as when the library has no answer.
    template <class F>
    bool Load(F*& function, const char* name) {
        function = reinterpret_cast<F*>(Symbol(name));
        return function != nullptr;
    }

private:
    void* Symbol(const char* name);

    const char* soname_;
    std::once_flag opened_;
    // Never closed: the library's functions and data may be in use until the program ends.
    void* handle_ = nullptr;
};

}  // namespace halvora
