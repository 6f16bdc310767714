#!/usr/bin/env bash
# Throw-away services for the tests, sourced by scripts/test.sh:
#   services_start   starts a PostgreSQL cluster on 127.0.0.1 (a free port from
#                    55432 up) and exports VELMORA_TEST_PG for the tests (its
#                    superuser makes the companies' reader logins itself); and a
#                    virtual X display (Xvfb, a free display number) for the tests
#                    that send real input, exported as VELMORA_TEST_DISPLAY
#                    With the daemon program given (services_start PROGRAM), also
#                    two application-server daemons over that one PostgreSQL
#                    database, each on a free loopback port, exported as
#                    VELMORA_TEST_DAEMONS ("127.0.0.1:PORT,127.0.0.1:PORT") for the
#                    tests that spread their clients over several daemons
#   services_stop    stops them and removes their folders
# Safe to call again: a stale folder of an earlier run is stopped and removed.

velmora_pg_dir() { echo "${VELMORA_PG_DIR:-/tmp/velmora-pg-$(id -u)-$(basename "$(pwd)")}"; }

velmora_pg_bin() {
  local bin
  for bin in /usr/lib/postgresql/*/bin; do [ -x "$bin/initdb" ] && { echo "$bin"; return 0; }; done
  return 1
}

# Runs a PostgreSQL tool as the database owner (initdb refuses to run as root).
velmora_pg_run() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

velmora_xvfb_pidfile() { echo "/tmp/velmora-xvfb-$(id -u)-$(basename "$(pwd)").pid"; }

velmora_xvfb_stop() {
  local pidfile
  pidfile=$(velmora_xvfb_pidfile)
  [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null
  rm -f "$pidfile"
}

# Starts Xvfb on a display number it picks itself (-displayfd); a missing Xvfb
# or one that does not start leaves VELMORA_TEST_DISPLAY unset (those tests skip).
velmora_xvfb_start() {
  local numberfile pid i
  velmora_xvfb_stop
  command -v Xvfb >/dev/null || { echo "services: Xvfb is not installed; real-display tests will skip" >&2; return 0; }
  numberfile=$(mktemp)
  # -noreset: the server stays up between test programs (a reset refuses connections for a moment).
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberfile" >/dev/null 2>&1 &
  pid=$!
  for i in $(seq 100); do
    [ -s "$numberfile" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -s "$numberfile" ] && kill -0 "$pid" 2>/dev/null; then
    export VELMORA_TEST_DISPLAY=":$(tr -dc 0-9 <"$numberfile")"
    echo "$pid" >"$(velmora_xvfb_pidfile)"
    echo "services: Xvfb on $VELMORA_TEST_DISPLAY"
  else
    kill "$pid" 2>/dev/null
    echo "services: Xvfb did not start; real-display tests will skip" >&2
  fi
  rm -f "$numberfile"
}

velmora_daemons_dir() { echo "/tmp/velmora-daemons-$(id -u)-$(basename "$(pwd)")"; }

velmora_daemons_stop() {
  local dir pidfile
  dir=$(velmora_daemons_dir)
  for pidfile in "$dir"/daemon*.pid; do
    if [ -f "$pidfile" ]; then kill "$(cat "$pidfile")" 2>/dev/null || true; fi
  done
  for pidfile in "$dir"/daemon*.pid; do
    [ -f "$pidfile" ] || continue
    # SIGTERM ends a daemon within a few seconds.
    for _ in $(seq 100); do kill -0 "$(cat "$pidfile")" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$dir"
  unset VELMORA_TEST_DAEMONS
}

# Starts two daemons of the program over VELMORA_TEST_PG; each picks a free port
# (--port 0) and says which once it listens. A daemon that does not start leaves
# VELMORA_TEST_DAEMONS unset (those tests skip) and says why.
velmora_daemons_start() {
  local program=$1 dir i pid port list=""
  velmora_daemons_stop
  [ -n "${VELMORA_TEST_PG:-}" ] || return 0
  [ -x "$program" ] || { echo "services: no daemon program $program; several-daemon tests will skip" >&2; return 0; }
  dir=$(velmora_daemons_dir)
  mkdir -p "$dir"
  for i in 1 2; do
    "$program" --port 0 --postgres "$VELMORA_TEST_PG" --max-db-connections 20 >"$dir/daemon$i.log" 2>&1 &
    pid=$!
    echo "$pid" >"$dir/daemon$i.pid"
    port=""
    for _ in $(seq 600); do
      port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$dir/daemon$i.log")
      [ -n "$port" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -z "$port" ]; then
      echo "services: daemon $i did not start; several-daemon tests will skip:" >&2
      cat "$dir/daemon$i.log" >&2
      velmora_daemons_stop
      return 0
    fi
    list="$list${list:+,}127.0.0.1:$port"
  done
  export VELMORA_TEST_DAEMONS=$list
  echo "services: daemons on $VELMORA_TEST_DAEMONS"
}

services_stop() {
  local dir bin
  velmora_daemons_stop
  velmora_xvfb_stop
  dir=$(velmora_pg_dir)
  bin=$(velmora_pg_bin) || return 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    velmora_pg_run "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

services_start() {
  local dir bin port daemon=${1:-}
  services_stop
  velmora_xvfb_start
  bin=$(velmora_pg_bin) || { echo "services: PostgreSQL is not installed; its tests will skip" >&2; return 0; }
  dir=$(velmora_pg_dir)
  if [ "$(id -u)" -eq 0 ]; then install -d -o postgres -m 700 "$dir"; else install -d -m 700 "$dir"; fi
  velmora_pg_run "$bin/initdb" -D "$dir/data" -A trust -E UTF8 --locale=C.UTF-8 -U postgres >"$dir/initdb.log" 2>&1 || {
    echo "services: initdb failed:" >&2; cat "$dir/initdb.log" >&2; return 1; }
  for port in $(seq 55432 55499); do
    # A port someone else listens on is skipped.
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      if velmora_pg_run "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
          -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=200" start >/dev/null 2>&1; then
        export VELMORA_TEST_PG="host=127.0.0.1 port=$port user=postgres dbname=postgres"
        echo "services: PostgreSQL on 127.0.0.1:$port"
        [ -z "$daemon" ] || velmora_daemons_start "$daemon"
        return 0
      fi
    fi
  done
  echo "services: could not start PostgreSQL:" >&2
  cat "$dir/server.log" >&2 2>/dev/null
  return 1
}
