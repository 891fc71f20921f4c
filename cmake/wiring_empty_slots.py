#!/usr/bin/env python3
"""Compares the program's own list of empty slots with the kept list.

  wiring_empty_slots.py PROGRAM ROOT           fails on any difference
  wiring_empty_slots.py PROGRAM ROOT --write   rewrites the kept list and README's section

PROGRAM is the built Ordel; it starts headless with --empty-slots and prints
"table slot reason" a line. The kept list (ordel/wiring/empty_slots.txt) holds
one line per slot left empty, with its reason. A slot that became filled, or a
new empty slot, fails until the list is written again; --write keeps the
reasons of the slots still empty and gives a new one the reason "?", which
fails until someone writes the real one. README's section between the markers
is made from the kept list.
"""
import argparse
import os
import re
import subprocess
import sys

KEPT = os.path.join("ordel", "wiring", "empty_slots.txt")
BEGIN = "<!-- empty slots: made from ordel/wiring/empty_slots.txt by cmake/wiring_empty_slots.py --write -->"
END = "<!-- end of empty slots -->"
HEADER = """\
# The slots the program leaves empty, one a line: table, slot, the reason.
# Compared with the program's own list (Ordel -headless --empty-slots) by the
# test wiring_empty_slots; written again with
#   python3 cmake/wiring_empty_slots.py build/dev/bin/Ordel . --write
# A slot that is filled leaves the list; a new empty slot comes in with the
# reason "?", which the test refuses until the real reason is written.
"""


def program_list(program):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("ORDEL_ANSWERS", None)
    run = subprocess.run([os.path.abspath(program), "-headless", "--empty-slots"], cwd=os.path.dirname(
        os.path.abspath(program)), env=env, capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        sys.exit(f"{program} --empty-slots ended with {run.returncode}:\n{run.stderr}")
    slots = []
    for line in run.stdout.splitlines():
        # The program's own lines (the title at the start of work) are no slots.
        parts = line.split(None, 2)
        if len(parts) >= 2 and re.fullmatch(r"[A-Za-z_]\w*", parts[0]) and re.fullmatch(r"[A-Za-z_][\w.]*", parts[1]):
            slots.append((parts[0], parts[1]))
    return slots


def read_kept(path):
    kept = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    parts = line.rstrip("\n").split(None, 2)
                    kept[(parts[0], parts[1])] = parts[2] if len(parts) > 2 else "?"
    return kept


def readme_section(kept):
    """One heading a kind of reason ("owner not built: what is missing" is
    the kind "owner not built"), then a line a table and its slots, with the
    rest of the reason after them."""
    by_kind = {}
    for (table, slot), reason in kept.items():
        kind, _, detail = reason.partition(": ")
        by_kind.setdefault(kind, {}).setdefault((detail, table), []).append(slot)
    lines = [BEGIN, ""]
    for kind in sorted(by_kind, key=lambda k: (-sum(len(v) for v in by_kind[k].values()), k)):
        groups = by_kind[kind]
        lines.append(f"{kind[0].upper() + kind[1:]} ({sum(len(v) for v in groups.values())}):")
        lines.append("")
        for (detail, table) in sorted(groups, key=lambda g: (g[1], g[0])):
            slots = ", ".join(f"`{s}`" for s in groups[(detail, table)])
            lines.append(f"- `{table}`: {slots}" + (f": {detail}" if detail else ""))
        lines.append("")
    lines.append(END)
    return "\n".join(lines)


def replace_section(readme, section):
    begin, end = readme.find(BEGIN), readme.find(END)
    if begin < 0 or end < begin:
        return None
    return readme[:begin] + section + readme[end + len(END):]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("root")
    ap.add_argument("--write", action="store_true")
    a = ap.parse_args()
    kept_path = os.path.join(a.root, KEPT)
    readme_path = os.path.join(a.root, "README.md")
    empty = program_list(a.program)
    kept = read_kept(kept_path)
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    if a.write:
        fresh = {slot: kept.get(slot, "?") for slot in empty}
        with open(kept_path, "w", encoding="utf-8") as f:
            f.write(HEADER)
            for (table, slot), reason in fresh.items():
                f.write(f"{table} {slot} {reason}\n")
        made = replace_section(readme, readme_section(fresh))
        if made is None:
            sys.exit(f"README.md lacks the markers {BEGIN} ... {END}")
        with open(readme_path, "w", encoding="utf-8") as f:
            f.write(made)
        print(f"{len(fresh)} empty slots written to {KEPT} and README.md")
        return 0
    faults = []
    now = set(empty)
    for slot in empty:
        if slot not in kept:
            faults.append(f"new empty slot: {slot[0]}.{slot[1]} (not in {KEPT})")
    for slot in kept:
        if slot not in now:
            faults.append(f"filled now: {slot[0]}.{slot[1]} (still in {KEPT})")
    for slot, reason in kept.items():
        if reason.strip() in ("", "?"):
            faults.append(f"no reason given: {slot[0]}.{slot[1]}")
    if replace_section(readme, readme_section(kept)) != readme:
        faults.append("README.md's list of empty slots is not the one made from the kept list")
    for fault in faults:
        print(fault)
    if faults:
        print(f"\nThe kept list is written again with: python3 cmake/wiring_empty_slots.py {a.program} {a.root} --write")
        return 1
    print(f"{len(empty)} empty slots, as kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
