#!/usr/bin/env bash
# Lays out a demo replication installation around a demo store, as a store server has it:
#   ROOT/Data/<store>              the store database (named by the registry value Base0)
#   ROOT/KIVO/conf, engines, tmp, logs   the replication service's installation
#   SYSTEM/services.ini            the service "KIVO", described "Database Synchronization", stopped
#   SYSTEM/registry.ini            HKEY_LOCAL_MACHINE\Software\Corvo\Tessaro, Base0
# Usage: demo-install.sh ROOT SYSTEM DATABASE NODE GROUP
# Existing configuration files are kept; tmp and logs get a few files again when empty.
set -euo pipefail
root=$1 system=$2 database=$3 node=$4 group=$5
kivo=$root/KIVO
engine=$group-$node

mkdir -p "$kivo/conf" "$kivo/engines" "$kivo/bin" "$kivo/tmp" "$kivo/logs" "$system"

write_once() {
    local path=$1
    [ -e "$path" ] || cat >"$path"
}

write_once "$kivo/conf/symmetric-server.properties" <<PROPS
# Server settings of the replication engine
http.enable=true
http.port=31415
https.enable=false
https.port=31417
jmx.http.port=31416
PROPS

write_once "$kivo/conf/sym_service.conf" <<CONF
wrapper.java.command=java
wrapper.java.additional.1=-Xms256m
wrapper.java.additional.2=-Dcom.sun.management.jmxremote.port=31418
wrapper.java.additional.3=-Dcom.sun.management.jmxremote.authenticate=false
CONF

# Engine files write colons escaped, as the engine itself saves them.
write_once "$kivo/engines/$engine.properties" <<ENGINE
engine.name=$engine
group.id=$group
external.id=$node
db.driver=interbase.interclient.Driver
db.url=jdbc\\:interbase\\://localhost\\:3050/$database
db.user=SYSDBA
registration.url=http\\://siege.demo.example\\:31415/sync/siege
ENGINE

if [ -z "$(ls -A "$kivo/tmp")" ]; then
    mkdir -p "$kivo/tmp/batch-0042"
    echo "batch 42" >"$kivo/tmp/batch-0042/outgoing.csv"
    echo "staging" >"$kivo/tmp/staging.tmp"
fi
if [ -z "$(ls -A "$kivo/logs")" ]; then
    mkdir -p "$kivo/logs/archive"
    echo "INFO engine started" >"$kivo/logs/symmetric.log"
    echo "INFO wrapper started" >"$kivo/logs/wrapper.log"
    echo "INFO older run" >"$kivo/logs/archive/symmetric.1.log"
fi

write_once "$system/services.ini" <<SERVICES
; The machine's services, as the instrumentation reports them
[KIVO]
DisplayName=KIVO
Description=Database Synchronization
PathName="$kivo/bin/sym_service" init "$kivo/conf/sym_service.conf"
StartMode=Auto
State=Stopped
Status=OK
SERVICES

write_once "$system/registry.ini" <<REGISTRY
[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]
Base0=REG_SZ:$database
REGISTRY
