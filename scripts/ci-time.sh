#!/usr/bin/env bash
# Times CI as it runs on a two-core machine: clones the committed main of this
# repository into a temporary folder and runs .ci/run there under
# `taskset -c 0,1` (CI_TIME_CORES sets others). "cold" reads nothing from the
# compiler cache (but leaves what it compiled there); "warm" runs a second
# clone after it, as CI does once the same commit was built in a working tree.
#
#   scripts/ci-time.sh [ref] [cold|warm|both]     (default: main both)
#
# Prints one line a run: the mode, the wall time in seconds, the test count
# and the seconds of each phase (set-up, then configure, build and tests of
# each preset .ci/run builds), read off the commands make echoes.
set -euo pipefail
ref=${1:-main}
modes=${2:-both}
repo=$(cd "$(dirname "$0")/.." && pwd)
cores=${CI_TIME_CORES:-0,1}

# Each line of the run with the second it came at (bash's own clock: no
# process a line).
stamp() {
  local line
  while IFS= read -r line; do printf '%(%s)T %s\n' -1 "$line"; done
}

# The phases from the stamped log: a phase begins at the first line that
# starts one and ends where the next begins.
phases() {
  awk -v start="$2" '
    function mark(name, t) { if (!(name in seen)) { seen[name] = 1; names[++n] = name; at[n] = t } }
    { t = $1; $1 = ""; line = substr($0, 2) }
    line ~ /^cmake --preset / { split(line, w, " "); p = w[3]; mark(p " configure", t) }
    line ~ /^cmake --build --preset / { split(line, w, " "); mark(w[4] " build", t) }
    line ~ /ctest --preset / { match(line, /--preset [a-z]+/); mark(substr(line, RSTART + 9, RLENGTH - 9) " tests", t) }
    { last = t }
    END {
      prev = start; label = "set-up"
      for (i = 1; i <= n; ++i) { printf "%s %d s, ", label, at[i] - prev; label = names[i]; prev = at[i] }
      printf "%s %d s\n", label, last - prev
    }' "$1"
}

run_once() {
  local mode=$1 clone log start end tests
  clone=$(mktemp -d /tmp/ordel-ci-XXXXXX)
  git clone -q --no-hardlinks "$repo" "$clone"
  git -C "$clone" checkout -q "$ref"
  log="$clone.log"
  start=$(date +%s)
  local cache=()
  [ "$mode" = cold ] && cache=(env CCACHE_RECACHE=1)
  if ! (cd "$clone" && "${cache[@]}" taskset -c "$cores" .ci/run 2>&1 | stamp >"$log"; exit "${PIPESTATUS[0]}"); then
    echo "$mode: .ci/run failed, see $log" >&2
    return 1
  fi
  end=$(date +%s)
  tests=$(grep -E "tests passed, [0-9]+ tests failed out of" "$log" | sed -E 's/.*out of ([0-9]+).*/\1/' | paste -sd+ -)
  echo "$mode: $((end - start)) s, tests ${tests:-?} ($(git -C "$clone" rev-parse --short HEAD), log $log)"
  echo "  $(phases "$log" "$start")"
  rm -rf "$clone"
}

case $modes in
  cold) run_once cold ;;
  warm) run_once warm ;;
  both) run_once cold && run_once warm ;;
  *) echo "usage: $0 [ref] [cold|warm|both]" >&2; exit 2 ;;
esac
