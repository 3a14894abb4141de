#!/usr/bin/env bash
# Prepares this machine for Orvanta: installs the Debian packages it builds, runs and tests
# with, then starts the Firebird server on 127.0.0.1:3050 (see firebird-server.sh).
# Safe to run again: installed packages are not fetched twice and a running server is kept.
# Arguments name further packages that only the caller needs (the run command's console).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

PACKAGES=(
    build-essential cmake pkg-config
    googletest libgtest-dev libgmock-dev
    libfmt-dev nlohmann-json3-dev libssl-dev
    libcurl4-openssl-dev zlib1g-dev libcpp-httplib-dev libbenchmark-dev
    qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
    firebird3.0-server firebird3.0-utils firebird-dev
    iproute2 util-linux
    "$@"
)

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo -n); fi

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
            printf '%s\n' "$p"
    done
}

mapfile -t missing < <(missing_packages)
if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    "${SUDO[@]}" apt-get update -qq
    # The server package asks for the SYSDBA password; answering beforehand keeps it quiet.
    echo "firebird3.0-server shared/firebird/sysdba_password/first_install password sesamedb1" |
        "${SUDO[@]}" debconf-set-selections
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$here/firebird-server.sh" start
