// Options the sanitizers read at start-up, compiled into every program of a sanitized build.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

extern "C" {

// The Firebird client library keeps its SRP and wire-crypt state (big numbers of libtommath)
// in process-wide caches that it never frees; none of our objects are involved.
const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n"
           "leak:libtommath.so\n";
}

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}

namespace {

// The client library loads its plugins on demand and may unload them again, which leaves the
// leak checker reading thread-local storage of a library that is gone. Keeping every plugin
// loaded for the life of the process avoids that; only sanitized builds do it.
const bool gClientPluginsKeptLoaded = [] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             "/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins", error))
        if (entry.path().extension() == ".so")
            dlopen(entry.path().c_str(), RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
    return true;
}();

}  // namespace
