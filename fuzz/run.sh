#!/usr/bin/env bash
# Runs one fuzz target of build-fuzz for a while (default 600 seconds) at low
# priority, with its seeds and dictionary, and keeps its corpus, findings and
# log under $FUZZ_WORK (default /tmp/velmora-fuzz/<target>).
#   bash fuzz/run.sh import_document [seconds]
# Targets: import_document settings_document userdef_ini color_rules grid_view
#          query_text query_scheme sql_rewriter wire_frame
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1
seconds=${2:-600}
binary=$(find "$root/build-fuzz/fuzz" -type f -name "fuzz_$target" | head -n 1)
[[ -x $binary ]] || { echo "fuzz_$target is not built (see fuzz/README.md)" >&2; exit 1; }
seeds=$(find "$root/fuzz" -type d -path "*/seeds/$target" | head -n 1)
work=${FUZZ_WORK:-/tmp/velmora-fuzz}/$target
mkdir -p "$work/corpus"
options=(-max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -artifact_prefix="$work/")
case $target in
  import_document | color_rules) options+=(-dict="$root/fuzz/dicts/xml.dict") ;;
  settings_document) options+=(-dict="$root/fuzz/dicts/settings_document.dict") ;;
esac
log="$work/run-$(date -u +%Y%m%dT%H%M%S).log"
echo "fuzz_$target for $seconds s, log $log"
cd "$work"
nice "$binary" "${options[@]}" corpus ${seeds:+"$seeds"} >"$log" 2>&1 || true
grep -E '^stat::|^Done|Test unit written' "$log" || true
