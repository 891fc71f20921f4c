#!/usr/bin/env python3
"""The table reader on scratch trees: what it lists, what its check refuses.

  wiring_tables_test.py WORK
"""
import os
import shutil
import subprocess
import sys

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wiring_tables.py")

LISTED = {
    "core/hooks.h": """
#pragma once
#include <functional>
using PickFn = int (*)(int);
typedef void (*DrawFn)(const char*);
struct INNER_CALLS { void (*resolve)(int); int count; };
namespace draw {
struct DRAW_OPS {
  int (*line)(double x, double y);   // a slot
  PickFn pick;                       // a slot through an alias
  DrawFn text;
  INNER_CALLS longs;                 // a member table
  struct { void (*begin)(); } nested;
  int colour = 0;                    // data, no slot
  int size() const { return colour; }
  static void reset();
};
extern DRAW_OPS draw_ops;
}  // namespace draw
struct PLAIN_STATE { int a; double b; };
extern PLAIN_STATE plain_state;
""",
    "core/hooks.cpp": """
#include "core/hooks.h"
namespace draw { DRAW_OPS draw_ops{}; }
PLAIN_STATE plain_state{};
namespace {
draw::DRAW_OPS file_own{};
}
static draw::DRAW_OPS also_file_own;
void f() { draw::DRAW_OPS local{}; (void)local; }
""",
}
LISTED_EXPECTED = ["draw_ops.line", "draw_ops.pick", "draw_ops.text", "draw_ops.longs.resolve",
                   "draw_ops.nested.begin"]

UNDECLARED = {
    "scene/calls.h": "#pragma once\nstruct SCENE_CALLS { void (*open)(const char*); };\n",
    "scene/calls.cpp": '#include "scene/calls.h"\nSCENE_CALLS scene_calls{};\n',
}


def run(tree, work, *args):
    root = os.path.join(work, "tree")
    shutil.rmtree(root, ignore_errors=True)
    for path, text in tree.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    return subprocess.run([sys.executable, SCRIPT, root, *args], capture_output=True, text=True)


def main():
    work = sys.argv[1]
    os.makedirs(work, exist_ok=True)
    faults = []
    listed = run(LISTED, work, "--list", "--check")
    if listed.returncode != 0 or listed.stdout.split() != LISTED_EXPECTED:
        faults.append(f"listed: rc {listed.returncode}, got {listed.stdout.split()}, want {LISTED_EXPECTED}\n"
                      f"{listed.stderr}")
    undeclared = run(UNDECLARED, work, "--check")
    if undeclared.returncode == 0 or "scene_calls" not in undeclared.stdout:
        faults.append(f"a table no header declares passed the check: {undeclared.stdout}{undeclared.stderr}")
    emitted = run(LISTED, work, "--emit", os.path.join(work, "registry.cpp"))
    with open(os.path.join(work, "registry.cpp"), encoding="utf-8") as f:
        text = f.read()
    want = '{"draw_ops", "longs.resolve", &draw::draw_ops.longs.resolve, sizeof draw::draw_ops.longs.resolve}'
    if emitted.returncode != 0 or want not in text or '#include "core/hooks.h"' not in text:
        faults.append("the registry source lacks the member table's slot or its header:\n" + text)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
