#!/usr/bin/env bash
# The whole test run from a clean clone: set-up, a sanitized build, every test.
# Stops the Firebird server afterwards only if this run started it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVANTA_TEST_BUILD_DIR:-$root/build/test}

source "$root/scripts/server-guard.sh"
guard_server "$root"
"$root/scripts/setup.sh"

# The tests sign their update builds with the test key pair, so the programs under test trust it.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DORVANTA_SANITIZE=ON -DORVANTA_WERROR=ON \
    -DORVANTA_UPDATE_PUBLIC_KEY="$root/tests/update/keys/test-public.pem"
cmake --build "$build" -j2
ctest --test-dir "$build" -j2 --output-on-failure --timeout 600

# The threaded code that needs neither the database client nor Qt, once more under
# ThreadSanitizer, in a build tree of its own.
tsan_build=${ORVANTA_TSAN_BUILD_DIR:-$root/build/tsan}
cmake -S "$root" -B "$tsan_build" -DCMAKE_BUILD_TYPE=Debug -DORVANTA_TSAN=ON -DORVANTA_WERROR=ON
cmake --build "$tsan_build" -j2
ctest --test-dir "$tsan_build" -j2 --output-on-failure --timeout 600
