#!/bin/sh
# Compiler launcher of the fuzz build. The program's literals are Windows-1251;
# GCC converts them with -fexec-charset=CP1251, which clang lacks. The fuzz
# build compiles a copy of the sources already in Windows-1251 (made by
# scripts/fuzz-source.py), whose literal bytes clang keeps as they are, so the
# option is dropped here.
compiler="$1"
shift
set -- "$@" END
for a; do
  shift
  case "$a" in
    END) ;;
    -fexec-charset=CP1251) ;;
    *) set -- "$@" "$a" ;;
  esac
done
if command -v ccache >/dev/null 2>&1; then
  exec ccache "$compiler" "$@"
fi
exec "$compiler" "$@"
