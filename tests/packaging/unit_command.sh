# shellcheck shell=bash
# Sourced by the packaging tests: the server's unit as systemd would start it.
# unit_command UNIT SETTINGS_FILE ROOT STATE
#   fills the array env_args with the unit's Environment= lines and the settings file's (the latter
#   win, as EnvironmentFile= after Environment= does) and the array command with its ExecStart line,
#   ${...} filled in, /usr/lib/brantel-server moved below ROOT and /var/lib/brantel-server to STATE.
#   The associative array environment keeps the values; set more in it and call unit_env_args again.
unit_command() {
  local unit=$1 settings=$2 root=$3 state=$4 line word key
  declare -gA environment=()
  while IFS= read -r line; do
    environment["${line%%=*}"]="${line#*=}"
  done < <(sed -n 's/^Environment=//p' "$unit"
           grep -E '^[A-Z_][A-Z0-9_]*=' "$settings")
  unit_env_args
  local exec_line
  exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
  [ -n "$exec_line" ] || { echo "no ExecStart in $unit" >&2; return 1; }
  local words
  read -ra words <<<"$exec_line"
  command=()
  for word in "${words[@]}"; do
    for key in "${!environment[@]}"; do word="${word//\$\{$key\}/${environment[$key]}}"; done
    word="${word//\/usr\/lib\/brantel-server/$root/usr/lib/brantel-server}"
    word="${word//\/var\/lib\/brantel-server/$state}"
    command+=("$word")
  done
}

unit_env_args() {
  local key
  env_args=()
  for key in "${!environment[@]}"; do env_args+=("$key=${environment[$key]}"); done
}

# The server a test started in the background (its pid in server_pid) ended and waited for;
# nothing when none runs.
server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=""
}

# Waits up to 30 s for the server just started (server_pid) to answer its health route; fails
# (the caller's fail) when it ends first or does not answer.
wait_for_health() {
  for _ in $(seq 1 300); do
    curl -fs "http://127.0.0.1:8090/api/health" >/dev/null 2>&1 && return 0
    kill -0 "$server_pid" 2>/dev/null || fail "the server ended at start"
    sleep 0.1
  done
  fail "the server did not answer its health route"
}
