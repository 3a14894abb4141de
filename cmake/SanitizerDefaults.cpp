// Options the sanitizers read at start-up, compiled into every program of a sanitized build.

extern "C" {

// Thread-local storage is not scanned: with this C library the leak checker crashes on the
// stale thread-local storage of a library that the Firebird client loaded and unloaded again.
// Without that scan, what third-party libraries keep only through thread-local pointers looks
// lost, hence their suppressions below.
const char* __lsan_default_options() {
    return "use_tls=0";
}

// The Firebird client library keeps its SRP and wire-crypt state (big numbers of libtommath)
// in process-wide caches that it never frees; GLib keeps per-thread main contexts for Qt's
// event loop; OpenSSL, started by the HTTP libraries, keeps its per-thread error state. None
// of our objects are involved.
const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n"
           "leak:libtommath.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libcrypto.so\n";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
}
