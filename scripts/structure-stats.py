#!/usr/bin/env python3
"""Prints, per top folder, the functions longer than 100 (and 150) lines and
the `extern` variables declared in headers: the two figures the structure
reviews follow. Reads the sources as text (comments, strings and preprocessor
lines skipped); a lambda counts with the function around it.

  scripts/structure-stats.py [--list] [root]
"""
import os
import re
import sys
from collections import Counter

SKIP = {"build", ".git", "third_party"}
OPENERS = re.compile(r"\b(namespace|class|struct|union|enum)\b[^;{()]*$|extern\s+\"C\"\s*$")


def strip(text):
    """The text with comments, string/char literals and preprocessor lines blanked (newlines kept)."""
    out, i, n = [], 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
            continue
        if c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""' + "\n" * text.count("\n", i, end))
                i = end
                continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        line_start = c == "\n" or (line_start and c in " \t")
        i += 1
    return "".join(out)


def functions(text):
    """(name, first line, line count) of each function body in the text."""
    s = strip(text)
    found, stack = [], []  # stack: (kind, start offset, name)
    last = 0
    for m in re.finditer(r"[{};]", s):
        ch, pos = m.group(), m.start()
        if ch == "{":
            head = s[last:pos]
            inside_function = any(k == "f" for k, _, _ in stack)
            kind = "o"
            name = ""
            if not inside_function:
                h = head.strip()
                if OPENERS.search(h) or h.endswith("="):
                    kind = "t"
                elif re.search(r"\)\s*(const|noexcept|override|final|mutable|->[^{]*|\s|:[^{]*)*$", h):
                    kind = "f"
                    nm = re.findall(r"([~\w:]+)\s*\(", h)
                    name = nm[0] if nm else "?"
            stack.append((kind, pos, name))
            last = pos + 1
        elif ch == "}":
            if stack:
                kind, start, name = stack.pop()
                if kind == "f":
                    found.append((name, s.count("\n", 0, start) + 1, s.count("\n", start, pos) + 1))
            last = pos + 1
        else:
            last = pos + 1
    return found


EXTERN = re.compile(r"^\s*extern\s+(?!\"C\")([^;{]*);", re.M)


def extern_variables(text):
    """(state variables, seams tables) declared extern in the text; one declaration may name several."""
    state = seams = 0
    for m in EXTERN.finditer(strip(text)):
        decl = m.group(1)
        if "(" in decl and "(*" not in decl and "(&" not in decl:
            continue  # a function
        names = 1 if "(" in decl else 1 + decl.count(",")
        if re.search(r"seams\b", decl.split()[0], re.I):
            seams += names
        else:
            state += names
    return state, seams


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    listing = "--list" in sys.argv
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    long100, long150, externs, seams, long_list = Counter(), Counter(), Counter(), Counter(), []
    for dirpath, dirnames, files in os.walk(root):
        dirnames[:] = [d for d in dirnames if d not in SKIP and not d.startswith(".")]
        for f in files:
            if not f.endswith((".cpp", ".h", ".cc", ".hpp")):
                continue
            path = os.path.join(dirpath, f)
            rel = os.path.relpath(path, root)
            top = rel.split(os.sep)[0] if os.sep in rel else "."
            with open(path, encoding="utf-8", errors="replace") as fh:
                text = fh.read()
            for name, line, length in functions(text):
                if length > 100:
                    long100[top] += 1
                    long_list.append((length, f"{rel}:{line}", name))
                if length > 150:
                    long150[top] += 1
            if f.endswith((".h", ".hpp")):
                state, tables = extern_variables(text)
                externs[top] += state
                seams[top] += tables
    folders = sorted(set(long100) | set(externs) | set(seams))
    print(f"{'folder':<14}{'>100 lines':>11}{'>150 lines':>11}{'extern vars in headers':>24}{'seams tables':>14}")
    for d in folders:
        print(f"{d:<14}{long100[d]:>11}{long150[d]:>11}{externs[d]:>24}{seams[d]:>14}")
    print(f"{'total':<14}{sum(long100.values()):>11}{sum(long150.values()):>11}"
          f"{sum(externs.values()):>24}{sum(seams.values()):>14}")
    if listing:
        print()
        for length, where, name in sorted(long_list, reverse=True):
            print(f"{length:>5}  {where}  {name}")


if __name__ == "__main__":
    main()
