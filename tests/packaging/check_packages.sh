#!/usr/bin/env bash
# The two packages as Debian checks them: lintian finds no error in either, and systemd accepts the
# server's unit as installed from the package; a start that keeps failing stops within the unit's
# start limit.
# Usage: check_packages.sh PACKAGE_DIR   (scripts/package builds them there)
set -euo pipefail
dir="$1"
shopt -s nullglob
debs=("$dir"/brantel_*.deb "$dir"/brantel-server_*.deb)
[ ${#debs[@]} -eq 2 ] || { echo "expected brantel and brantel-server in $dir: run scripts/package" >&2; exit 1; }

status=0
for deb in "${debs[@]}"; do
  # errors fail; warnings are shown
  out=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1) || status=1
  grep -v '^running with root privileges' <<<"$out" || true
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# the system's own units (the targets the unit needs), then the package over them
mkdir -p "$root/lib/systemd/system"
cp -a /lib/systemd/system/. "$root/lib/systemd/system/"
dpkg-deb -x "$dir"/brantel-server_*.deb "$root"
if ! out=$(SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --root="$root" /lib/systemd/system/brantel-server.service 2>&1); then
  echo "$out"
  status=1
elif [ -n "$out" ]; then
  # verify exits 0 for some faults it prints (an unknown option, say)
  echo "$out"
  status=1
fi
# the restarts of a failing start meet the start limit: burst × RestartSec within the interval
unit="$root/lib/systemd/system/brantel-server.service"
setting() { sed -n "s/^$1=//p" "$unit"; }
restart=$(setting RestartSec) interval=$(setting StartLimitIntervalSec) burst=$(setting StartLimitBurst)
if ! [[ "$restart" =~ ^[0-9]+$ && "$interval" =~ ^[0-9]+$ && "$burst" =~ ^[0-9]+$ ]] ||
  [ $((burst * restart)) -ge "$interval" ]; then
  echo "the unit's restarts never meet its start limit (RestartSec=$restart, StartLimitBurst=$burst, StartLimitIntervalSec=$interval)"
  status=1
fi
exit $status
