#!/usr/bin/env bash
# Starts (start) or stops (stop) a fresh record server for one test run.
# Usage: pb_fixture.sh start|stop STATE_DIR [ENV=VALUE ...]
# With PB_FIXTURE_DEMO=1 among the arguments the server also gets the demo data of the dev server.
# start writes STATE_DIR/server.env with PB_URL, PB_PID, PB_ADMIN_EMAIL, PB_ADMIN_PASSWORD (of the
# administrator the server made at its first start, from STATE_DIR/admin-password), PB_OTP_DIR,
# PB_DATA_DIR. The server runs in the office's time zone (TZ=Europe/Berlin unless given) and
# everything it writes is readable by its owner only, as the service's.
# stop ends the server and removes STATE_DIR. With PB_FIXTURE_OWNER=<pid> in the environment, the
# server also ends (and STATE_DIR goes) once that process has ended, however it ended.
set -euo pipefail
umask 077
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cmd="$1"; state="$2"; shift 2

stop_server() {
  if [ -f "$state/server.env" ]; then
    pid=$(sed -n 's/^PB_PID=//p' "$state/server.env")
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$state"
}

case "$cmd" in
stop) stop_server; exit 0 ;;
start) ;;
*) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac

pb="${BRANTEL_POCKETBASE:-$root/tools/pocketbase}"
[ -x "$pb" ] || { echo "record server binary missing at $pb: run scripts/bootstrap" >&2; exit 1; }

stop_server
rm -rf "$state"
mkdir -p "$state/pb_data" "$state/otp"

migrations="$root/server/pb_migrations"
for arg in "$@"; do
  if [ "$arg" = "PB_FIXTURE_DEMO=1" ]; then
    migrations="$state/pb_migrations"
    mkdir -p "$migrations"
    cp "$root"/server/pb_migrations/*.js "$root"/server/seed/*.js "$migrations/"
  fi
done

"$pb" migrate up --dir "$state/pb_data" --migrationsDir "$migrations" >"$state/migrate.log" 2>&1 || {
  echo "migrations failed:" >&2; cat "$state/migrate.log" >&2; exit 1; }

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for attempt in $(seq 1 20); do
  port=$((20000 + RANDOM % 30000))
  port_free "$port" || continue
  # no web page may call it (an empty list would mean every origin); the server's first start
  # makes its administrator, as on a real server
  env TZ=Europe/Berlin OTP_CODE_DIR="$state/otp" "$@" "$pb" serve --http "127.0.0.1:$port" --dir "$state/pb_data" \
    --hooksDir "$root/server/pb_hooks" --migrationsDir "$migrations" \
    --origins "https://no-web-origin.invalid" --hooksWatch=false --dev=false >"$state/server.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    # the administrator's file is written beside the data folder just before our server listens
    if [ -f "$state/admin-password" ] && curl -fs "http://127.0.0.1:$port/api/health" >/dev/null 2>&1; then
      admin_email=$(sed -n 's/^E-Mail: //p' "$state/admin-password")
      admin_password=$(sed -n 's/^Passwort: //p' "$state/admin-password")
      # The port was free when chosen, but a server started beside this one may have taken it
      # first: then ours could not listen and the health answer was the other's. Only our own
      # administrator signs in to ours.
      if ! printf '{"identity":"%s","password":"%s"}' "$admin_email" "$admin_password" |
           curl -fs -o /dev/null -H 'Content-Type: application/json' --data-binary @- \
             "http://127.0.0.1:$port/api/admins/auth-with-password"; then
        break
      fi
      {
        echo "PB_URL=http://127.0.0.1:$port"
        echo "PB_PID=$pid"
        echo "PB_ADMIN_EMAIL=$admin_email"
        echo "PB_ADMIN_PASSWORD=$admin_password"
        echo "PB_OTP_DIR=$state/otp"
        echo "PB_DATA_DIR=$state/pb_data"
      } >"$state/server.env"
      if [ -n "${PB_FIXTURE_OWNER:-}" ]; then
        # Detached from every stream of the caller, so that nobody waits for it.
        owner="$PB_FIXTURE_OWNER"
        (
          while kill -0 "$owner" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 0.5; done
          if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null || true
            rm -rf "$state"
          fi
        ) </dev/null >/dev/null 2>&1 &
      fi
      exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
echo "record server did not start; log:" >&2
cat "$state/server.log" >&2 || true
exit 1
