#!/usr/bin/env bash
# Starts the program from a build folder: with a screen when there is one, headless otherwise.
set -euo pipefail
build_dir=${1:?usage: run-ordel.sh BUILD_DIR [ARGS...]}
shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
status=0
"$build_dir/bin/Ordel" "$@" || status=$?
journal="${XDG_STATE_HOME:-$HOME/.local/state}/Vorn/Ordel/j7w.jou"
if [ -f "$journal" ]; then
  echo "--- journal $journal ---"
  iconv -f CP1251 -t UTF-8 "$journal" | tr -d '\r'
fi
exit $status
