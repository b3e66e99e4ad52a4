#!/usr/bin/env bash
# Both packages unpacked into a throw-away root (dpkg -x) and run as a firm runs them: the server
# from its unit's own ExecStart line, with the unit's and the packaged settings file's environment,
# the packaged hooks and migrations; a user signs in by the code a mail brings and saves a client; brantel-server-admin
# refuses beside the running server and works once it is stopped; everything the server wrote is
# its account's only; the installed program's self-test passes against the server with the build
# folders out of sight; a new password for a user ends that user's sign-ins (a lost workstation).
# Usage: install_test.sh PACKAGE_DIR REPO_ROOT
# Runs in network and mount namespaces of its own (as root, or in a user namespace of its own): there
# the program's built-in server address 127.0.0.1:8090 is free whatever runs on this machine, and the
# build folders can be hidden.
set -euo pipefail
dir="$1"
repo="$2"

if [ -z "${BRANTEL_INSTALL_TEST_NS:-}" ]; then
  own_user=()
  [ "$(id -u)" -eq 0 ] || own_user=(--user --map-root-user)
  exec env BRANTEL_INSTALL_TEST_NS=1 unshare "${own_user[@]}" --net --mount --propagation private -- "$0" "$@"
fi
ip link set lo up

fail() {
  echo "install test: $*" >&2
  [ -f "${tmp:-}/server.log" ] && { echo "--- server output:" >&2; cat "$tmp/server.log" >&2; }
  exit 1
}

shopt -s nullglob
client_deb=("$dir"/brantel_*.deb)
server_deb=("$dir"/brantel-server_*.deb)
[ ${#client_deb[@]} -eq 1 ] && [ ${#server_deb[@]} -eq 1 ] || fail "no packages in $dir: run scripts/package"

umask 077
tmp=$(mktemp -d)
# shellcheck source=tests/packaging/unit_command.sh
. "$(dirname "$0")/unit_command.sh"
mail_pid=""
trap 'stop_server; [ -z "$mail_pid" ] || kill "$mail_pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT
root="$tmp/root"
mkdir -p "$root"
dpkg-deb -x "${server_deb[0]}" "$root"
dpkg-deb -x "${client_deb[0]}" "$root"
# from here on nothing of the build trees or the fetched tools is there
for hidden in "$repo/build" "$repo/tools"; do
  [ -d "$hidden" ] && mount -t tmpfs -o size=1m none "$hidden"
done
cd "$tmp"

# --- the server, as systemd starts it -----------------------------------------------------------
unit="$root/lib/systemd/system/brantel-server.service"
state="$tmp/var/lib/brantel-server" # StateDirectory=, made 0700 as StateDirectoryMode= says
mkdir -p "$state"
chmod 700 "$state"
unit_command "$unit" "$root/etc/brantel-server/server.env" "$root" "$state" || fail "the unit cannot be read"
# the firm's name, filled in as the settings file asks
environment[BRANTEL_APP_NAME]="Containerdienst Muster GmbH"
unit_env_args
grep -q '^UMask=0077$' "$unit" || fail "the unit sets no UMask=0077"

start_server() {
  (cd "$state" && umask 077 && exec env -i PATH=/usr/bin:/bin "${env_args[@]}" "${command[@]}") \
    >>"$tmp/server.log" 2>&1 &
  server_pid=$!
  wait_for_health
}
start_server
# the firm's SMTP server: one on loopback that keeps every mail
"$repo/scripts/mail-sink" --dir "$tmp/mail" --port-file "$tmp/smtp.port" --watch-pid $$ \
  >"$tmp/mail-sink.log" 2>&1 &
mail_pid=$!

json_value() { sed -n "s/.*\"$1\":\"\\([^\"]*\\)\".*/\\1/p"; }
api() { # METHOD PATH [BODY [TOKEN]] -> body, fails on a status that is no success
  local method=$1 path=$2 body=${3:-} token=${4:-}
  local args=(-fsS -X "$method" -H 'Content-Type: application/json')
  [ -z "$token" ] || args+=(-H "Authorization: $token")
  [ -z "$body" ] || args+=(--data-binary "$body")
  curl "${args[@]}" "http://127.0.0.1:8090$path"
}

# the first administrator's sign-in, beside the data folder
password_file="$state/admin-password"
[ -f "$password_file" ] || fail "no admin-password beside the data folder"
[ ! -e "$state/pb_data/admin-password" ] || fail "admin-password lies in the data folder"
admin_email=$(sed -n 's/^E-Mail: //p' "$password_file")
admin_password=$(sed -n 's/^Passwort: //p' "$password_file")
admin_token=$(api POST /api/admins/auth-with-password \
  "{\"identity\":\"$admin_email\",\"password\":\"$admin_password\"}" | json_value token)
[ -n "$admin_token" ] || fail "the first administrator cannot sign in"

# the mail settings as the firm sets them in the admin interface
for _ in $(seq 1 100); do [ -s "$tmp/smtp.port" ] && break; sleep 0.1; done
[ -s "$tmp/smtp.port" ] || fail "the mail server did not start: $(cat "$tmp/mail-sink.log")"
api PATCH /api/settings \
  "{\"meta\":{\"senderName\":\"Containerdienst Muster GmbH\",\"senderAddress\":\"buero@firma.example\"},\"smtp\":{\"enabled\":true,\"host\":\"127.0.0.1\",\"port\":$(cat "$tmp/smtp.port"),\"tls\":false}}" \
  "$admin_token" >/dev/null || fail "the mail settings were not taken"

# a dispatcher signs in by the code the mail brings, and saves a client
email="disponent@firma.example"
user_id=$(api POST /api/collections/users/records \
  "{\"email\":\"$email\",\"name\":\"Disponent\",\"role\":\"dispatcher\",\"verified\":true,\"password\":\"Kennwort-2468013579\",\"passwordConfirm\":\"Kennwort-2468013579\"}" \
  "$admin_token" | json_value id) || fail "the user could not be made"
otp_id=$(api POST /api/collections/users/request-otp "{\"email\":\"$email\"}" | json_value otpId)
[ -n "$otp_id" ] || fail "no sign-in code was sent"
code=""
for _ in $(seq 1 100); do
  code=$(cat "$tmp/mail"/*.json 2>/dev/null | grep -o 'Anmeldecode[^:]*: *[0-9]\{6\}' | grep -o '[0-9]\{6\}$' | tail -n 1 || true)
  [ ${#code} -eq 6 ] && break
  sleep 0.1
done
[ ${#code} -eq 6 ] || fail "the sign-in mail did not arrive: $(cat "$tmp/mail-sink.log")"
# the mail names the firm, from the settings file
grep -q 'Containerdienst Muster GmbH' "$tmp/mail"/*.json || fail "the sign-in mail does not name the firm"
token=$(api POST /api/collections/users/auth-with-otp "{\"otpId\":\"$otp_id\",\"password\":\"$code\"}" |
  json_value token)
[ -n "$token" ] || fail "the sign-in by code failed"
client=$(api POST /api/collections/clients/records '{"name":"Eva Bauer","company_name":"Bauer Bau GmbH"}' "$token" |
  json_value id)
[ -n "$client" ] || fail "the client was not saved"
api GET "/api/collections/clients/records/$client" "" "$token" | grep -q 'Bauer Bau GmbH' ||
  fail "the saved client cannot be read back"

# a backup, so that the modes of its zip count too
api POST /api/backups '{"name":"vor_test.zip"}' "$admin_token" >/dev/null || fail "no backup was made"
[ -f "$state/pb_data/backups/vor_test.zip" ] || fail "the backup is not in the data folder"

# --- the installed program's self-test against it, under a virtual display ------------------------
report="$tmp/report"
mkdir -p "$report"
status=0
env -u BRANTEL_IN_KEYRING "$repo/scripts/with-keyring" \
  xvfb-run -a -s "-screen 0 1280x800x24" \
  "$root/usr/bin/brantel" --diagnostics --diagnostics-output "$report/report.json" --check-backend \
  >"$tmp/diagnostics.log" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  cat "$tmp/diagnostics.log" >&2
  cat "$report/report.json" >&2 2>/dev/null || true
  fail "the installed program's self-test failed ($status)"
fi
grep -q '"passed": *true' "$report/report.json" || fail "the report does not say passed"
grep -q '"backend_https"' "$report/report.json" || fail "the report has no check of the server"
# the packaged settings name no invoicing service: the server's own stand-in answers
grep -q '"invoicing": *"stand-in"' "$report/report.json" || fail "the server does not use its invoicing stand-in"
! grep -qa "$repo/build" "$root/usr/bin/brantel" "$root/usr/lib/brantel/"*.so ||
  fail "the installed program names the build folder"

# --- the administrator's command beside the running server, then with it stopped ------------------
set +e
refused=$(printf 'Ein-neues-Kennwort-1234\n' |
  BRANTEL_SERVER_DATA="$state/pb_data" "$root/usr/sbin/brantel-server-admin" create zweiter@firma.example 2>&1)
refused_status=$?
set -e
[ $refused_status -ne 0 ] || fail "brantel-server-admin ran beside the running server"
grep -q "hat die Datenbank in .* geöffnet" <<<"$refused" || fail "unexpected refusal: $refused"
[ -f "$state/pb_data/data.db-wal" ] || fail "the write-ahead log went beside the running server"

stop_server
printf 'Ein-neues-Kennwort-1234\n' |
  BRANTEL_SERVER_DATA="$state/pb_data" "$root/usr/sbin/brantel-server-admin" create zweiter@firma.example ||
  fail "brantel-server-admin did not make the administrator"
# the record server's own command answers an unknown address with exit code 0: the admin command does not
if printf 'Ein-neues-Kennwort-1234\n' |
  BRANTEL_SERVER_DATA="$state/pb_data" "$root/usr/sbin/brantel-server-admin" password niemand@firma.example 2>/dev/null; then
  fail "brantel-server-admin set the password of an administrator that does not exist"
fi
start_server
api POST /api/admins/auth-with-password '{"identity":"zweiter@firma.example","password":"Ein-neues-Kennwort-1234"}' |
  json_value token | grep -q . || fail "the new administrator cannot sign in"
api GET "/api/collections/clients/records/$client" "" "$token" | grep -q 'Bauer Bau GmbH' ||
  fail "the client is gone after the administrator was made"

# --- a lost workstation: a new password for its user, as the guide says, ends that user's sign-ins ---
api POST /api/collections/users/auth-refresh "" "$token" >/dev/null || fail "the user's sign-in does not renew"
api PATCH "/api/collections/users/records/$user_id" \
  '{"password":"Neues-Kennwort-1357924680","passwordConfirm":"Neues-Kennwort-1357924680"}' "$admin_token" >/dev/null ||
  fail "the administrator could not give the user a new password"
if api POST /api/collections/users/auth-refresh "" "$token" >/dev/null 2>&1; then
  fail "the lost workstation's sign-in still renews"
fi
if api GET "/api/collections/clients/records/$client" "" "$token" 2>/dev/null | grep -q 'Bauer Bau GmbH'; then
  fail "the lost workstation's sign-in still reads the clients"
fi

# --- everything the server wrote is its account's only ---------------------------------------------
open=$(find "$state" -perm /077 -printf '%m %p\n')
[ -z "$open" ] || fail "readable by others: $open"
stop_server
echo "install test: passed"
