#!/usr/bin/env bash
# The two packages as Debian checks them: lintian finds no error in either, and systemd accepts the
# server's unit as installed from the package.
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
exit $status
