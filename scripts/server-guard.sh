# Sourced by the entry scripts: stops the Firebird server when the script exits, but only when
# the script itself started it (a server already running for the project is left running).
# Usage: source scripts/server-guard.sh; guard_server "$root"
guard_server() {
    local root=$1
    ORVANTA_SERVER_WAS_RUNNING=false
    if "$root/scripts/firebird-server.sh" owned 2>/dev/null; then ORVANTA_SERVER_WAS_RUNNING=true; fi
    ORVANTA_GUARD_ROOT=$root
    trap '[ "$ORVANTA_SERVER_WAS_RUNNING" = true ] || "$ORVANTA_GUARD_ROOT/scripts/firebird-server.sh" stop || true' EXIT
}
