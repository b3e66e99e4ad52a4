#!/usr/bin/env bash
# A firm's second day, with both packages installed for real by apt into a throw-away copy of this
# system (an overlay over / in mount, network and process namespaces of its own, entered by chroot):
# install; the server run by its account as its unit says; a later build of both packages
# upgrades them and keeps the data and the edited settings file; brantel-server-admin hands no
# password to a command line, refuses a restore beside the running server and a zip without a
# database, and restores a root-only copy kept elsewhere, keeping the old data and its backups;
# remove and purge leave the data (the guide says how it goes).
# Usage: upgrade_test.sh PACKAGE_DIR   (as root: it installs packages; 77 = skipped otherwise)
set -euo pipefail
dir="$1"


if [ -z "${BRANTEL_UPGRADE_TEST_STAGE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "upgrade test: skipped, needs root"; exit 77; }
  exec env BRANTEL_UPGRADE_TEST_STAGE=outside unshare --net --mount --pid --fork --propagation private -- "$0" "$@"
fi

fail() {
  echo "upgrade test: $*" >&2
  [ -f /tmp/server.log ] && { echo "--- server output:" >&2; cat /tmp/server.log >&2; }
  exit 1
}

if [ "$BRANTEL_UPGRADE_TEST_STAGE" = outside ]; then
  shopt -s nullglob
  client_deb=("$dir"/brantel_*.deb)
  server_deb=("$dir"/brantel-server_*.deb)
  if [ ${#client_deb[@]} -ne 1 ] || [ ${#server_deb[@]} -ne 1 ]; then fail "no packages in $dir: run scripts/package"; fi
  work=$(mktemp -d)
  # never a recursive delete: /dev is bound below; the mounts end with this namespace
  trap 'umount -R "$work" 2>/dev/null && rmdir "$work"' EXIT
  mount -t tmpfs -o size=3g none "$work"
  mkdir "$work/upper" "$work/overlay" "$work/root"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/overlay" "$work/root"
  r="$work/root"
  mount -t proc proc "$r/proc"
  mount --rbind /dev "$r/dev"
  mount -t tmpfs none "$r/tmp"
  mount -t tmpfs none "$r/run"
  mkdir -p "$r/tmp/first" "$r/tmp/later" "$r/tmp/test"
  cp "${client_deb[0]}" "${server_deb[0]}" "$r/tmp/first/"
  cp "$0" "$(dirname "$0")/unit_command.sh" "$r/tmp/test/"

  # The later build: the same packages with a later version, as the next commit gives them; the
  # server's carries one hook more, which must arrive with the upgrade.
  later_of() { # DEB OUT_DIR [EXTRA_FILE CONTENT]
    local unpacked="$work/unpacked"
    rm -rf "$unpacked"
    dpkg-deb -R "$1" "$unpacked"
    local version
    version=$(sed -n 's/^Version: //p' "$unpacked/DEBIAN/control")
    sed -i "s/^Version: .*/Version: $version.1/" "$unpacked/DEBIAN/control"
    if [ $# -gt 2 ]; then printf '%s\n' "$4" >"$unpacked/$3"; fi
    dpkg-deb -Zgzip -z1 --root-owner-group -b "$unpacked" "$2/" >/dev/null
  }
  later_of "${client_deb[0]}" "$r/tmp/later"
  later_of "${server_deb[0]}" "$r/tmp/later" usr/lib/brantel-server/pb_hooks/upgraded.pb.js \
    'routerAdd("GET", "/api/brantel/upgraded", (c) => c.json(200, { upgraded: true }));'
  status=0
  chroot "$r" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    BRANTEL_UPGRADE_TEST_STAGE=inside /tmp/test/upgrade_test.sh /tmp /tmp || status=$?
  exit $status
fi

# --- inside the copy: every path is the real one ---------------------------------------------------
ip link set lo up
export DEBIAN_FRONTEND=noninteractive
# Recommends (CUPS) would need a download, which the closed network here refuses. The copy is thrown
# away: dpkg need not sync each file, nor the manual's index be rebuilt.
rm -f /var/lib/man-db/auto-update
apt_quick=(-o DPkg::Options::=--force-unsafe-io)
install_packages() {
  apt-get install -y -qq --no-install-recommends "${apt_quick[@]}" "$@" >/tmp/apt.log 2>&1 ||
    { cat /tmp/apt.log >&2; fail "apt could not install $*"; }
}
version_of() { dpkg-query -W -f='${Version}' "$1"; }

state=/var/lib/brantel-server
# shellcheck source=tests/packaging/unit_command.sh
. /tmp/test/unit_command.sh
trap stop_server EXIT
# as systemd starts the unit: its state folder, its account, its umask, its environment
start_server() {
  unit_command /lib/systemd/system/brantel-server.service /etc/brantel-server/server.env "" "$state" ||
    fail "the unit cannot be read"
  install -d -m 0700 -o brantel-server -g brantel-server "$state"
  (cd "$state" && umask 077 && exec setpriv --reuid=brantel-server --regid=brantel-server --init-groups -- \
    env -i PATH=/usr/bin:/bin "${env_args[@]}" "${command[@]}") >>/tmp/server.log 2>&1 &
  server_pid=$!
  wait_for_health
}
json_value() { sed -n "s/.*\"$1\":\"\\([^\"]*\\)\".*/\\1/p"; }
api() { # METHOD PATH [BODY [TOKEN]] -> body, fails on a status that is no success
  local method=$1 path=$2 body=${3:-} token=${4:-}
  local args=(-fsS -X "$method" -H 'Content-Type: application/json')
  [ -z "$token" ] || args+=(-H "Authorization: $token")
  [ -z "$body" ] || args+=(--data-binary "$body")
  curl "${args[@]}" "http://127.0.0.1:8090$path"
}
sign_in_admin() { # EMAIL PASSWORD -> token
  api POST /api/admins/auth-with-password "{\"identity\":\"$1\",\"password\":\"$2\"}" | json_value token
}
client_names() { api GET "/api/collections/clients/records?perPage=50&sort=name" "" "$admin_token" | grep -o '"name":"[^"]*"' | sort | tr '\n' ' '; }
admin_tool() { "/usr/sbin/brantel-server-admin" "$@"; }

# --- first day: install both -------------------------------------------------------------------------
first_server=(/tmp/first/brantel-server_*.deb)
first_client=(/tmp/first/brantel_*.deb)
install_packages "${first_server[0]}" "${first_client[0]}"
first_version=$(version_of brantel-server)
[ "$(version_of brantel)" = "$first_version" ] || fail "the two packages differ in version"
[[ "$first_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\+[0-9]+\.g[0-9a-f]+$ ]] ||
  fail "the version $first_version does not grow with the history (version+count.ghash)"
getent passwd brantel-server >/dev/null || fail "no account brantel-server"
# the workstation package: its address, its version, its manual and guide, without a display
built_for=$(dpkg-query -W -f='${Description}' brantel | sed -n 's/.*Gebaut für den Server \([^ ]*\)\.$/\1/p')
[ -n "$built_for" ] || fail "dpkg -s brantel does not name the server: $(dpkg-query -W -f='${Description}' brantel)"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY brantel --version)" = "Brantel $first_version für den Server $built_for" ] ||
  fail "brantel --version says: $(brantel --version 2>&1)"
for file in /usr/share/man/man1/brantel.1.gz /usr/share/man/man8/brantel-server-admin.8.gz \
  /usr/share/doc/brantel/README.md /usr/share/doc/brantel-server/README.md; do
  [ -s "$file" ] || fail "$file is missing"
done

# the firm fills in its name, as the settings file asks
sed -i 's/^BRANTEL_APP_NAME=.*/BRANTEL_APP_NAME=Containerdienst Muster GmbH/' /etc/brantel-server/server.env
start_server
admin_email=$(sed -n 's/^E-Mail: //p' "$state/admin-password")
admin_password=$(sed -n 's/^Passwort: //p' "$state/admin-password")
admin_token=$(sign_in_admin "$admin_email" "$admin_password")
[ -n "$admin_token" ] || fail "the first administrator cannot sign in"
api POST /api/collections/clients/records '{"name":"Eva Bauer","company_name":"Bauer Bau GmbH"}' "$admin_token" >/dev/null ||
  fail "the client was not saved"
api POST /api/backups '{"name":"vor_update.zip"}' "$admin_token" >/dev/null || fail "no backup was made"
# the copy kept off the server: root's, readable by root only, not where the service could read it
install -m 0600 -o root -g root "$state/pb_data/backups/vor_update.zip" /root/sicherung.zip
stop_server

# --- the administrator's password reaches no command line --------------------------------------------
password="Kein-Befehlszeilen-Passwort-4711"
printf '%s\n' "$password" | strace -f -qq -e trace=execve -s 4096 -o /tmp/exec.log \
  /usr/sbin/brantel-server-admin create zweiter@firma.example >/dev/null || fail "brantel-server-admin create failed"
grep -q 'execve("[^"]*pocketbase", \[.*"brantel-admin"' /tmp/exec.log || fail "the record server was not started: $(cat /tmp/exec.log)"
if grep -qF "$password" /tmp/exec.log; then fail "the password was on a command line: $(grep -F "$password" /tmp/exec.log)"; fi
grep -q 'setpriv.*--reuid=brantel-server' /tmp/exec.log || fail "brantel-server-admin did not run as the service's account"

# --- the second day: a later build upgrades both ---------------------------------------------------------
later_server=(/tmp/later/brantel-server_*.deb)
later_client=(/tmp/later/brantel_*.deb)
install_packages "${later_server[0]}" "${later_client[0]}"
[ "$(version_of brantel-server)" = "$first_version.1" ] || fail "brantel-server was not upgraded: $(version_of brantel-server)"
[ "$(version_of brantel)" = "$first_version.1" ] || fail "brantel was not upgraded: $(version_of brantel)"
grep -qx 'BRANTEL_APP_NAME=Containerdienst Muster GmbH' /etc/brantel-server/server.env ||
  fail "the upgrade did not keep the edited server.env"
[ "$(stat -c '%a %U' /etc/brantel-server/server.env)" = "600 root" ] || fail "server.env is $(stat -c '%a %U' /etc/brantel-server/server.env)"
[ -f /usr/lib/brantel-server/pb_hooks/upgraded.pb.js ] || fail "the later hook did not arrive"
start_server
api GET /api/brantel/upgraded | grep -q '"upgraded":true' || fail "the server does not run the later hook"
admin_token=$(sign_in_admin zweiter@firma.example "$password")
[ -n "$admin_token" ] || fail "the administrator made by brantel-server-admin cannot sign in"
[ "$(client_names)" = '"name":"Eva Bauer" ' ] || fail "the upgrade lost data: $(client_names)"
api GET /api/settings "" "$admin_token" | grep -q '"appName":"Containerdienst Muster GmbH"' ||
  fail "the firm's name from server.env did not reach the server"
api POST /api/collections/clients/records '{"name":"Nach der Sicherung"}' "$admin_token" >/dev/null ||
  fail "the second client was not saved"

# --- a restore from the copy kept off the server -----------------------------------------------------------
refusal=$(admin_tool restore /root/sicherung.zip 2>&1) && fail "restore ran beside the running server"
grep -q 'hat die Datenbank in .* geöffnet' <<<"$refusal" || fail "unexpected refusal: $refusal"
stop_server
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("storage/x.txt", "x")' /tmp/leer.zip
refusal=$(admin_tool restore /tmp/leer.zip 2>&1) && fail "a zip without a database was put in place"
grep -q 'keine Datenbank (data.db)' <<<"$refusal" || fail "unexpected refusal: $refusal"
refusal=$(admin_tool restore /root/fehlt.zip 2>&1) && fail "a missing zip was put in place"
grep -q 'gibt es nicht' <<<"$refusal" || fail "unexpected refusal: $refusal"
[ -z "$(find "$state" -mindepth 1 -maxdepth 1 \( -name 'pb_data.*' -o -name '.wiederherstellung*' \))" ] ||
  fail "a refused restore left something behind: $(ls -a "$state")"

before=$(stat -c %i "$state/pb_data/data.db")
admin_tool restore /root/sicherung.zip >/tmp/restore.log 2>&1 || fail "the restore failed: $(cat /tmp/restore.log)"
aside=("$state"/pb_data.vor-wiederherstellung-*)
[ ${#aside[@]} -eq 1 ] && [ -f "${aside[0]}/data.db" ] || fail "the old data was not kept aside: $(ls -a "$state")"
[ "$(stat -c %i "${aside[0]}/data.db")" = "$before" ] || fail "the data kept aside is not the old data"
[ -f "$state/pb_data/backups/vor_update.zip" ] || fail "the old backups are not in the restored data folder"
[ "$(stat -c '%U %a' "$state/pb_data")" = "brantel-server 700" ] || fail "pb_data is $(stat -c '%U %a' "$state/pb_data")"
foreign=$(find "$state" \( ! -user brantel-server -o ! -group brantel-server \) -printf '%u:%g %p\n')
[ -z "$foreign" ] || fail "not the service's: $foreign"
open=$(find "$state" -perm /077 -printf '%m %p\n')
[ -z "$open" ] || fail "readable by others: $open"
start_server
# the backup's administrators: the second one came after it
[ -z "$(sign_in_admin zweiter@firma.example "$password" 2>/dev/null)" ] || fail "the restore kept an administrator made after the backup"
admin_token=$(sign_in_admin "$admin_email" "$admin_password")
[ "$(client_names)" = '"name":"Eva Bauer" ' ] || fail "the restore did not bring back the backup's data: $(client_names)"
api GET /api/backups "" "$admin_token" | grep -q 'vor_update.zip' || fail "the admin interface does not list the old backups"
stop_server

# --- removal: the data stays; purge takes the settings file, never the data ---------------------------------
apt-get remove -y -qq "${apt_quick[@]}" brantel brantel-server >/tmp/apt.log 2>&1 || { cat /tmp/apt.log >&2; fail "apt could not remove the packages"; }
[ ! -e /usr/lib/brantel-server ] || [ -z "$(ls -A /usr/lib/brantel-server)" ] || fail "the server's programs are still there"
[ ! -e /usr/bin/brantel ] || fail "the program is still there"
[ -f /etc/brantel-server/server.env ] || fail "remove took the settings file"
apt-get purge -y -qq "${apt_quick[@]}" brantel-server >/tmp/apt.log 2>&1 || { cat /tmp/apt.log >&2; fail "apt could not purge brantel-server"; }
[ ! -e /etc/brantel-server/server.env ] || fail "purge left the settings file"
[ -f "$state/pb_data/data.db" ] && [ -f "$state/admin-password" ] || fail "purge took the data"
getent passwd brantel-server >/dev/null || fail "purge took the account (the guide says it stays)"
echo "upgrade test: passed"
