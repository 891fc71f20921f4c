#!/usr/bin/env bash
# Times CI as it runs on a two-core machine: clones the committed main of this
# repository into a temporary folder and runs .ci/run there under
# `taskset -c 0,1` (CI_TIME_CORES sets others). "cold" reads nothing from the
# compiler cache (but leaves what it compiled there); "warm" runs a second
# clone after it, as CI does once the same commit was built in a working tree.
#
#   scripts/ci-time.sh [ref] [cold|warm|both]     (default: main both)
#
# Prints one line a run: the mode, the wall time in seconds and the test count.
set -euo pipefail
ref=${1:-main}
modes=${2:-both}
repo=$(cd "$(dirname "$0")/.." && pwd)
cores=${CI_TIME_CORES:-0,1}

run_once() {
  local mode=$1 clone log start end tests
  clone=$(mktemp -d /tmp/ordel-ci-XXXXXX)
  git clone -q --no-hardlinks "$repo" "$clone"
  git -C "$clone" checkout -q "$ref"
  log="$clone.log"
  start=$(date +%s)
  if [ "$mode" = cold ]; then
    (cd "$clone" && CCACHE_RECACHE=1 taskset -c "$cores" .ci/run) >"$log" 2>&1 || { echo "$mode: .ci/run failed, see $log" >&2; return 1; }
  else
    (cd "$clone" && taskset -c "$cores" .ci/run) >"$log" 2>&1 || { echo "$mode: .ci/run failed, see $log" >&2; return 1; }
  fi
  end=$(date +%s)
  tests=$(grep -E "tests passed, [0-9]+ tests failed out of" "$log" | sed -E 's/.*out of ([0-9]+).*/\1/' | paste -sd+ -)
  echo "$mode: $((end - start)) s, tests ${tests:-?} ($(git -C "$clone" rev-parse --short HEAD), log $log)"
  rm -rf "$clone"
}

case $modes in
  cold) run_once cold ;;
  warm) run_once warm ;;
  both) run_once cold && run_once warm ;;
  *) echo "usage: $0 [ref] [cold|warm|both]" >&2; exit 2 ;;
esac
