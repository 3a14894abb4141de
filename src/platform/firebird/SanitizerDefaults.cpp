// Options the sanitizers read at start-up, compiled into every program of a sanitized build.
#include <sanitizer/lsan_interface.h>

#include <cstdlib>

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

// The leak check stops every thread to scan it, and fails on a thread that is in the middle of
// exiting. Registered after the client library's own exit handlers, this runs before them,
// while the library's threads still wait idle, instead of after they have been torn down.
const bool gLeakCheckBeforeLibrariesExit = [] {
    std::atexit([] { __lsan_do_leak_check(); });
    return true;
}();

}  // namespace
