#!/usr/bin/env bash
# Starts (start) or stops (stop) a fresh record server for one test run.
# Usage: pb_fixture.sh start|stop STATE_DIR [ENV=VALUE ...]
# With PB_FIXTURE_DEMO=1 among the arguments the server also gets the demo data of the dev server.
# start writes STATE_DIR/server.env with PB_URL, PB_PID, PB_ADMIN_EMAIL, PB_ADMIN_PASSWORD (of the
# administrator the server made at its first start, from STATE_DIR/admin-password), PB_ADMIN_TOKEN
# (its sign-in, which every test shares: the server counts sign-ins in flight against its limit, and
# a whole suite signing in at once would reach it), PB_DATA_DIR,
# and PB_MAIL_DIR, PB_SMTP_PORT of the SMTP server on loopback (scripts/mail-sink) that the server's
# mail settings point at: every mail the server sends lands in PB_MAIL_DIR. The server runs in the
# office's time zone (TZ=Europe/Berlin unless given) and everything it writes is readable by its
# owner only, as the service's.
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
    # the mail sink ends with the server by itself; this is only quicker
    smtp_pid=$(sed -n 's/^PB_SMTP_PID=//p' "$state/server.env")
    [ -n "$smtp_pid" ] && kill "$smtp_pid" 2>/dev/null || true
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
mkdir -p "$state/pb_data" "$state/mail"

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
  env TZ=Europe/Berlin BRANTEL_APP_NAME=Brantel BRANTEL_APP_URL="http://127.0.0.1:$port" "$@" "$pb" serve --http "127.0.0.1:$port" --dir "$state/pb_data" \
    --hooksDir "$root/server/pb_hooks" --migrationsDir "$migrations" \
    --origins "https://no-web-origin.invalid" --hooksWatch=false --dev=false >"$state/server.log" 2>&1 &
  pid=$!
  # the SMTP server starts beside it and ends when it ends
  rm -f "$state/smtp.port"
  "$root/scripts/mail-sink" --dir "$state/mail" --port-file "$state/smtp.port" \
    --watch-pid "$pid" >"$state/mail-sink.log" 2>&1 &
  smtp_pid=$!
  for _ in $(seq 1 100); do
    # the administrator's file is written beside the data folder just before our server listens
    if [ -f "$state/admin-password" ] && curl -fs "http://127.0.0.1:$port/api/health" >/dev/null 2>&1; then
      admin_email=$(sed -n 's/^E-Mail: //p' "$state/admin-password")
      admin_password=$(sed -n 's/^Passwort: //p' "$state/admin-password")
      # The port was free when chosen, but a server started beside this one may have taken it
      # first: then ours could not listen and the health answer was the other's. Only our own
      # administrator signs in to ours.
      if ! signed_in=$(printf '{"identity":"%s","password":"%s"}' "$admin_email" "$admin_password" |
           curl -fs -H 'Content-Type: application/json' --data-binary @- \
             "http://127.0.0.1:$port/api/admins/auth-with-password"); then
        break
      fi
      token=$(printf '%s' "$signed_in" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
      for _ in $(seq 1 100); do [ -f "$state/smtp.port" ] && break; kill -0 "$smtp_pid" 2>/dev/null || break; sleep 0.1; done
      smtp_port=$(cat "$state/smtp.port" 2>/dev/null || true)
      [ -n "$smtp_port" ] || { echo "mail sink did not start:" >&2; cat "$state/mail-sink.log" >&2; break; }
      # the mail settings as a firm sets them in the admin interface (the firm's name and the
      # server's address came from the environment, as from the service's settings file)
      meta='"senderName":"Kieswerk Test","senderAddress":"waage@brantel.test"'
      smtp='"enabled":true,"host":"127.0.0.1","tls":false'
      printf '{"meta":{%s},"smtp":{%s,"port":%s}}' "$meta" "$smtp" "$smtp_port" |
        curl -fs -o /dev/null -X PATCH -H 'Content-Type: application/json' -H "Authorization: $token" \
          --data-binary @- "http://127.0.0.1:$port/api/settings" ||
        { echo "mail settings not taken" >&2; break; }
      {
        echo "PB_URL=http://127.0.0.1:$port"
        echo "PB_PID=$pid"
        echo "PB_ADMIN_EMAIL=$admin_email"
        echo "PB_ADMIN_PASSWORD=$admin_password"
        echo "PB_ADMIN_TOKEN=$token"
        echo "PB_DATA_DIR=$state/pb_data"
        echo "PB_MAIL_DIR=$state/mail"
        echo "PB_SMTP_PORT=$smtp_port"
        echo "PB_SMTP_PID=$smtp_pid"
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
  kill "$pid" "$smtp_pid" 2>/dev/null || true
  wait "$pid" "$smtp_pid" 2>/dev/null || true
done
echo "record server did not start; log:" >&2
cat "$state/server.log" >&2 || true
exit 1
