#!/usr/bin/env bash
# Runs the scene reader's fuzzing program of the fuzz build for a number of
# seconds, from its seeds and its growing corpus (kept in the build folder).
# Findings land in BUILD/findings; each, once fixed, goes into
# fuzz/regressions/, which the ordinary test run replays.
set -euo pipefail
build="$1"
seconds="${2:-60}"
mkdir -p "$build/corpus" "$build/findings"
status=0
"$build/bin/scene_reader_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 \
  -artifact_prefix="$build/findings/" "$build/corpus" "$build/fuzz/seeds" || status=$?
if compgen -G "$build/findings/*" >/dev/null; then
  echo "run-fuzz: findings in $build/findings; fixed, each goes into fuzz/regressions/" >&2
  status=1
fi
exit $status
