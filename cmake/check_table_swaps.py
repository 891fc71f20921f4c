#!/usr/bin/env python3
# check_table_swaps.py ROOT
#
# Fails when program code lends a process-wide table of calls to one call by
# hand: copies the whole table into a local (or a member), changes it, and
# assigns the copy back afterwards. One call that needs other behaviour takes
# it as an argument or through SeamOverride (core/app/seam_override.h), which
# puts back what it found however the scope ends.
#
# A table is a struct with a member that is a function pointer (written out,
# through an alias, or a std::function) or a table itself; a process-wide
# table is one declared extern. Tests, benchmarks and fuzzing are not program
# code and may swap what they like.
import os
import re
import sys

SKIP = {"build", "tests", "testing", "bench", "fuzz", "third_party"}
SOURCE = (".h", ".hpp", ".cpp", ".cc")

ALIAS = re.compile(r"\busing\s+(\w+)\s*=[^;]*\(\s*\*\s*\)|\btypedef\b[^;]*\(\s*\*\s*(\w+)\s*\)")
STRUCT = re.compile(r"\bstruct\s+(\w+)\s*(?:final\s*)?\{")
EXTERN = re.compile(r"\bextern\s+(?:const\s+)?(?:struct\s+)?(?:\w+::)*(\w+)\s+(\w+)\s*;")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def sources(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield os.path.relpath(path, root), COMMENT.sub(" ", f.read())


def body_of(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[start:i]
    return text[start:]


def table_types(texts):
    aliases = set()
    for text in texts.values():
        for m in ALIAS.finditer(text):
            aliases.add(m.group(1) or m.group(2))
    bodies = {}
    for text in texts.values():
        for m in STRUCT.finditer(text):
            bodies.setdefault(m.group(1), []).append(body_of(text, m.end() - 1))
    tables = set()
    direct = re.compile(r"\(\s*\*\s*\w+\s*\)\s*\(|std::function<")
    for name, found in bodies.items():
        for body in found:
            if direct.search(body) or any(re.search(r"\b%s\b" % a, body) for a in aliases):
                tables.add(name)
    grown = True
    while grown:  # a struct of tables is a table
        grown = False
        for name, found in bodies.items():
            if name not in tables and any(re.search(r"\b%s\s+\w+\s*[;{=]" % t, b) for b in found for t in tables):
                tables.add(name)
                grown = True
    return tables


def swaps(root):
    texts = dict(sources(root))
    tables = table_types(texts)
    instances = set()
    for text in texts.values():
        for m in EXTERN.finditer(text):
            if m.group(1) in tables:
                instances.add(m.group(2))
    found = []
    if not instances:
        return found
    names = "|".join(sorted(instances))
    # A local or a member made from the whole table: "T kept = table;",
    # "T kept{table};", "kept_(table)".
    copy = re.compile(r"\b(\w+)\s*(?:=\s*|\{\s*|\(\s*)(?:::)?(%s)\s*[;})]" % names)
    for path, text in texts.items():
        for m in copy.finditer(text):
            local, table = m.groups()
            if local in instances or local == "return":
                continue
            back = re.compile(r"(?:::)?\b%s\s*=\s*(?:std::move\(\s*)?%s\b|std::swap\(\s*%s\s*,\s*%s\s*\)"
                              % (table, local, table, local))
            if back.search(text, m.end()):
                found.append((path, text.count("\n", 0, m.start()) + 1, table))
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: check_table_swaps.py ROOT", file=sys.stderr)
        return 2
    found = swaps(sys.argv[1])
    for path, line, table in found:
        print("%s:%d: %s copied whole and assigned back; use an argument or SeamOverride" % (path, line, table))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
