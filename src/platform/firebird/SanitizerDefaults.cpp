// Options the sanitizers read at start-up, compiled into every program of a sanitized build.

extern "C" {

// The Firebird client library keeps its SRP and wire-crypt state (big numbers of libtommath)
// in process-wide caches that it never frees; none of our objects are involved.
const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n"
           "leak:libtommath.so\n";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
}
