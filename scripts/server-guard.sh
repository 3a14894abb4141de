# Sourced by the entry scripts: stops the Firebird server when the script exits, but only when
# the script itself started it (a server already running for the project is left running).
# Commands registered with on_exit run before that, latest first.
# Usage: source scripts/server-guard.sh; guard_server "$root"; on_exit "kill $pid"
guard_server() {
    local root=$1
    ORVANTA_SERVER_WAS_RUNNING=false
    if "$root/scripts/firebird-server.sh" owned 2>/dev/null; then ORVANTA_SERVER_WAS_RUNNING=true; fi
    ORVANTA_GUARD_ROOT=$root
    ORVANTA_EXIT_COMMANDS=()
    trap run_exit_commands EXIT
}

on_exit() {
    ORVANTA_EXIT_COMMANDS=("$1" "${ORVANTA_EXIT_COMMANDS[@]}")
}

run_exit_commands() {
    local command
    for command in "${ORVANTA_EXIT_COMMANDS[@]}"; do eval "$command" || true; done
    [ "$ORVANTA_SERVER_WAS_RUNNING" = true ] || "$ORVANTA_GUARD_ROOT/scripts/firebird-server.sh" stop || true
}
