#!/usr/bin/env bash
# Runs Orvanta on a demo store: set-up, build, the demo store and its replication installation
# (made once, reused afterwards), a local rules host for "Show GENERATORS" and update server
# (whose manifest names the program's own version), then the window.
# Without a display the window is drawn offscreen: its picture is saved and its state printed,
# followed by the generator analysis of the store's own base. Stops the rules host, and the
# Firebird server if this run started it, at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVANTA_RUN_BUILD_DIR:-$root/build/run}
demo_dir=${ORVANTA_DEMO_DIR:-/var/lib/orvanta-demo}
store_root=$demo_dir/Tessaro
demo=$store_root/Data/demo.fdb
# Raised whenever the demo store gains content; an older demo store is built again.
demo_format=2

source "$root/scripts/server-guard.sh"
guard_server "$root"
# FlameRobin is the database console that "Ouvrir IBConsole" opens.
"$root/scripts/setup.sh" flamerobin

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build "$build" -j2

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo -n); fi
if [ ! -f "$demo" ] || [ "$(cat "$demo.format" 2>/dev/null)" != "$demo_format" ]; then
    # The server opens the database as user firebird, so the folder must be theirs.
    "${sudo[@]}" install -d -o firebird -g firebird -m 0775 "$(dirname "$demo")"
    "$build/tools/demo_store/orvanta-demo-store" "$demo" --force
    echo "$demo_format" | "${sudo[@]}" tee "$demo.format" >/dev/null
fi
# The demo store's own replication service, its files and registry value.
"${sudo[@]}" "$root/scripts/demo-install.sh" "$store_root" "$demo_dir/system" "$demo" s_lyon magasin
export ORVANTA_SYSTEM_DIR=${ORVANTA_SYSTEM_DIR:-$demo_dir/system}

# The maker's rules host and update server, played by a local server over the demo's files and
# a manifest that names the program's own version: the update window shows, finds the program
# up to date, and the window starts.
site=$build/demo-site
rm -rf "$site"
cp -r "$root/resources/demo" "$site"
mkdir -p "$site/outils"
printf 'orvanta=%s\r\n' "$("$build/src/orvanta" --version | awk '{print $2}')" >"$site/outils/versions.txt"
exec {site_port}< <(exec "$build/tools/demo_http/orvanta-demo-http" "$site")
site_server=$!
on_exit "kill $site_server"
read -r port <&"$site_port"
export ORVANTA_RULES_URL=${ORVANTA_RULES_URL:-http://127.0.0.1:$port}
export ORVANTA_UPDATE_URL=${ORVANTA_UPDATE_URL:-http://127.0.0.1:$port}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$build/src/orvanta" --database "$demo"
else
    picture=$build/orvanta-demo.png
    "$build/src/orvanta" --report "$demo" --screenshot "$picture"
    echo
    echo "No display here: the window was drawn offscreen. Its picture is $picture"
    echo "The generator analysis of the store's own base:"
    "$build/src/orvanta" --analyse "$demo" 1
fi
