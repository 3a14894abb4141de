#!/usr/bin/env bash
# Starts and stops the Firebird server that Orvanta and its tests talk to on 127.0.0.1:3050.
# Only a server started by this script is ever stopped by it: its PID is kept in a file.
#
#   firebird-server.sh start    start the server (idempotent); exit 0 when it accepts logins
#   firebird-server.sh stop     stop the server this script started, if any
#   firebird-server.sh status   exit 0 when the server accepts the SYSDBA and TESSARO logins
#   firebird-server.sh owned    exit 0 when a server started by this script is running
set -euo pipefail

PORT=3050
PID_FILE=${ORVANTA_FIREBIRD_PID_FILE:-/tmp/orvanta-firebird.pid}
SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
SERVER_BIN=/usr/sbin/firebird
LOG_FILE=${ORVANTA_FIREBIRD_LOG:-/tmp/orvanta-firebird.log}

say() { printf 'firebird-server: %s\n' "$*" >&2; }

as_firebird() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=firebird --regid=firebird --init-groups "$@"
    else
        sudo -n setpriv --reuid=firebird --regid=firebird --init-groups "$@"
    fi
}

# Logging in through the service manager proves the server listens and knows both users.
accepts_login() {
    local user=$1 password=$2
    fbsvcmgr "localhost/$PORT:service_mgr" -user "$user" -password "$password" \
        info_server_version >/dev/null 2>&1
}

accepts_both_users() {
    accepts_login SYSDBA sesamedb1 && accepts_login TESSARO wib6lex
}

port_in_use() {
    # ss prints a header line; anything more is a listener on the port.
    [ "$(ss -Hltn "sport = :$PORT" 2>/dev/null | wc -l)" -gt 0 ]
}

our_pid() {
    [ -f "$PID_FILE" ] || return 1
    local pid
    pid=$(cat "$PID_FILE")
    [ -n "$pid" ] && [ -d "/proc/$pid" ] || return 1
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$SERVER_BIN" ] || return 1
    printf '%s\n' "$pid"
}

# The server opens the security database exclusively, so users are set while it is down,
# through the embedded engine, as user firebird so that no root-owned file is left behind.
set_users() {
    as_firebird isql-fb -q -user SYSDBA "$SECURITY_DB" >/dev/null <<'SQL'
CREATE OR ALTER USER SYSDBA PASSWORD 'sesamedb1' USING PLUGIN Srp;
CREATE OR ALTER USER TESSARO PASSWORD 'wib6lex' USING PLUGIN Srp;
COMMIT;
SQL
}

wait_until_ready() {
    local pid=$1 tries
    for tries in $(seq 1 100); do
        accepts_both_users && return 0
        [ -d "/proc/$pid" ] || { say "the server ended at start; see $LOG_FILE"; return 1; }
        sleep 0.1
    done
    say "the server did not accept a login within 10 seconds; see $LOG_FILE"
    return 1
}

start() {
    if pid=$(our_pid); then
        if accepts_both_users; then
            say "already running (PID $pid)"
            return 0
        fi
        say "the server started earlier (PID $pid) refuses the logins; restarting it"
        stop
    fi
    if port_in_use; then
        say "port $PORT is held by a server this script did not start; it is left alone"
        if accepts_both_users; then
            say "that server accepts the SYSDBA and TESSARO logins, so it is used as it is"
            return 0
        fi
        say "that server refuses the SYSDBA/TESSARO logins: stop it or set its users"
        return 1
    fi
    set_users
    # setsid detaches the server from the caller's terminal and process group, so that it
    # outlives this script and a Ctrl-C in the caller does not reach it.
    if [ "$(id -u)" -eq 0 ]; then
        setsid setpriv --reuid=firebird --regid=firebird --init-groups "$SERVER_BIN" \
            >"$LOG_FILE" 2>&1 </dev/null &
    else
        setsid sudo -n setpriv --reuid=firebird --regid=firebird --init-groups "$SERVER_BIN" \
            >"$LOG_FILE" 2>&1 </dev/null &
    fi
    local pid=$!
    echo "$pid" >"$PID_FILE"
    # setpriv execs the server, so $! is the server itself once the exec has happened.
    if ! wait_until_ready "$pid"; then
        stop
        return 1
    fi
    say "started (PID $pid) on 127.0.0.1:$PORT"
}

stop() {
    local pid
    if ! pid=$(our_pid); then
        rm -f "$PID_FILE"
        return 0
    fi
    kill -TERM "$pid" 2>/dev/null || true
    # After client attachments the server sometimes never finishes a SIGTERM shutdown.
    for _ in $(seq 1 30); do
        [ -d "/proc/$pid" ] || break
        sleep 0.1
    done
    if [ -d "/proc/$pid" ]; then
        say "the server (PID $pid) ignored SIGTERM; killing it"
        kill -KILL "$pid" 2>/dev/null || true
        for _ in $(seq 1 50); do
            [ -d "/proc/$pid" ] || break
            sleep 0.1
        done
    fi
    rm -f "$PID_FILE"
    say "stopped (PID $pid)"
}

status() {
    accepts_both_users
}

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    status) status ;;
    owned) our_pid >/dev/null ;;
    *) echo "usage: $0 start|stop|status|owned" >&2; exit 2 ;;
esac
