#!/usr/bin/env bash
# Runs the program: installs what is missing (scripts/setup.sh), builds the
# shell with the Qt screen, and starts kestrin on the embedded default: the
# application server in-process over SQLite files in the user's data folder,
# the demonstration company made on first use.
#
#   bash scripts/run.sh                              the window on the display
#   bash scripts/run.sh --headless --script FILE     a script of user actions, no display needed
#   bash scripts/run.sh --help                       kestrin's options (all arguments go to kestrin)
#
# On the first run it also makes the user's client installation when there is
# none: the registry file (~/.config/velmora/registry.ini, or $VELMORA_REGISTRY)
# naming a client folder (~/.local/share/velmora/client) with "VelmoraC.ini"
# (Chinese interface, the server on this machine) and the language files.
# Environment: VELMORA_BUILD_DIR (default build), VELMORA_DATA_DIR (the SQLite
# folder; default ~/.local/share/velmora).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

say() { echo "run.sh: $*" >&2; }

# A window needs a display; say so before a long build rather than after it.
needs_display=1
for arg in "$@"; do
  case "$arg" in --headless | --help | --version) needs_display=0 ;; esac
done
if [ "$needs_display" = 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'EOF'
run.sh: no display: DISPLAY is not set, so the window has nowhere to show.
  - Run it in a desktop session (or over ssh -X).
  - Or on a virtual display (Debian package xvfb):  xvfb-run -a bash scripts/run.sh
  - Or without a screen, from a script of user actions:
        bash scripts/run.sh --headless --script FILE     (see docs/kestrin-script.md)
EOF
  exit 2
fi

bash scripts/setup.sh

build=${VELMORA_BUILD_DIR:-build}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DVELMORA_QT=ON >/dev/null
cmake --build "$build" --target kestrin

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
registry=${VELMORA_REGISTRY:-${XDG_CONFIG_HOME:-$HOME/.config}/velmora/registry.ini}
if [ ! -f "$registry" ]; then
  client=$data_home/velmora/client
  say "first run: making the client installation $client (registry file $registry)"
  mkdir -p "$(dirname "$registry")" "$client"
  printf '[Software\\QVN\\Velmora]\nClientPath=%s\n' "$client" >"$registry"
  [ -f "$client/VelmoraC.ini" ] ||
    printf '[CodePage]\nUICodePage=936\n\n[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n' \
      >"$client/VelmoraC.ini"
  cp -R data/MultiLanguage data/Language "$client/"
fi
# The shipped language files follow the program: newer ones replace older
# copies in the client folder the registry file names.
client_path=$(sed -n 's/^ClientPath=//p' "$registry" | head -n 1)
[ -n "$client_path" ] && [ -d "$client_path" ] && cp -R -u data/MultiLanguage "$client_path/"

data=${VELMORA_DATA_DIR:-$data_home/velmora}
mkdir -p "$data"
[ -f "$data/${VELMORA_DATABASE:-DEMO}.db" ] ||
  say "first run: the demonstration database is made in $data as the program starts"

# kestrin takes the last of an option given twice: the caller's --data wins.
exec "$build/shell/kestrin/kestrin" --data "$data" "$@"
