#!/usr/bin/env python3
"""Fails when a compile command carries the source or build folder in a macro
definition: such objects differ in every clone, so the compiler cache cannot
serve a new clone (test programs take those paths from ordel_test_path)."""
import json
import re
import sys

build, source = sys.argv[1], sys.argv[2]
with open(f"{build}/compile_commands.json") as f:
    commands = json.load(f)
bad = set()
for entry in commands:
    # Benchmarks build only for `make bench`, never from the cache of a clone.
    if "/bench/" in entry["file"] or "_bench" in entry["file"]:
        continue
    for name, value in re.findall(r"-D(\w+)=(\S+)", entry["command"]):
        if source in value or build in value:
            bad.add((name, entry["file"]))
for name, path in sorted(bad):
    print(f"{path}: -D{name} holds an absolute folder", file=sys.stderr)
sys.exit(1 if bad else 0)
