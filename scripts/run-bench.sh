#!/usr/bin/env bash
# Runs every benchmark program of the suite.
# Usage: scripts/run-bench.sh [BUILD_DIR]
# The benchmarks exist only in a build configured with ORDEL_BUILD_BENCH=ON; for
# any other folder the release preset's build (build/release) is used, configured
# and built as needed. Extra arguments after BUILD_DIR go to each program.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build/release}
[ $# -gt 0 ] && shift
if ! grep -q '^ORDEL_BUILD_BENCH:BOOL=ON' "$dir/CMakeCache.txt" 2>/dev/null; then
  [ "$dir" != build/release ] && echo "run-bench: $dir has no benchmarks; using build/release" >&2
  dir=build/release
  [ -f "$dir/CMakeCache.txt" ] || cmake --preset release
fi
cmake --build "$dir" --target ordel_benchmarks

found=0
for program in "$dir"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" "$@"
done
if [ "$found" = 0 ]; then
  echo "run-bench: no benchmark programs in $dir/bench" >&2
  exit 1
fi

# The full differential sweep of the solid operations (CTest label diff-long),
# which the test presets leave out.
cmake --build "$dir" --target geom_diff_tests
echo "== geom_diff/DiffLong"
ctest --test-dir "$dir" -L diff-long --output-on-failure
