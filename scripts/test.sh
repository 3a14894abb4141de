#!/usr/bin/env bash
# The whole test run from a clean clone: set-up, a sanitized build, every test.
# Stops the Firebird server afterwards only if this run started it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVANTA_TEST_BUILD_DIR:-$root/build/test}

server_was_ours=false
if "$root/scripts/firebird-server.sh" owned 2>/dev/null; then server_was_ours=true; fi
stop_server() {
    if [ "$server_was_ours" = false ]; then "$root/scripts/firebird-server.sh" stop || true; fi
}
trap stop_server EXIT

"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DORVANTA_SANITIZE=ON -DORVANTA_WERROR=ON
cmake --build "$build" -j2
ctest --test-dir "$build" -j2 --output-on-failure --timeout 600
