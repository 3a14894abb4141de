#!/usr/bin/env bash
# Runs Orvanta on a demo store: set-up, build, the demo store and its replication installation
# (made once, reused afterwards), then the window. Without a display the window is drawn
# offscreen: its picture is saved and its state printed. Stops the Firebird server at the end
# only if this run started it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVANTA_RUN_BUILD_DIR:-$root/build/run}
demo_dir=${ORVANTA_DEMO_DIR:-/var/lib/orvanta-demo}
store_root=$demo_dir/Tessaro
demo=$store_root/Data/demo.fdb

source "$root/scripts/server-guard.sh"
guard_server "$root"
# FlameRobin is the database console that "Ouvrir IBConsole" opens.
"$root/scripts/setup.sh" flamerobin

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build "$build" -j2

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo -n); fi
if [ ! -f "$demo" ]; then
    # The server opens the database as user firebird, so the folder must be theirs.
    "${sudo[@]}" install -d -o firebird -g firebird -m 0775 "$(dirname "$demo")"
    "$build/tools/demo_store/orvanta-demo-store" "$demo"
fi
# The demo store's own replication service, its files and registry value.
"${sudo[@]}" "$root/scripts/demo-install.sh" "$store_root" "$demo_dir/system" "$demo" s_lyon magasin
export ORVANTA_SYSTEM_DIR=${ORVANTA_SYSTEM_DIR:-$demo_dir/system}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$build/src/orvanta" --database "$demo"
else
    picture=$build/orvanta-demo.png
    "$build/src/orvanta" --report "$demo" --screenshot "$picture"
    echo
    echo "No display here: the window was drawn offscreen. Its picture is $picture"
fi
