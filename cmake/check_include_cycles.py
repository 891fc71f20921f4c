#!/usr/bin/env python3
# check_include_cycles.py ROOT [--strict FOLDER...]
#
# Lists the include cycles between units of each folder and fails when one
# lies inside a strict folder. A unit is a header with the .cpp of the same
# name beside it (a lone file is a unit of its own); a file that includes a
# header makes an edge from its unit to the header's. A cycle is a strongly
# connected component of more than one unit. Folders are those of
# cmake/layers.txt; a cycle can only lie inside one, as the layers test keeps
# every include between folders pointing one way.
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def read_layers(root):
    layers = []
    with open(os.path.join(root, "cmake", "layers.txt"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                layers.append(line.split()[0])
    return layers


def folder_of(path, layers):
    best = ""
    for layer in layers:
        if (path == layer or path.startswith(layer + "/")) and len(layer) > len(best):
            best = layer
    return best or path.split("/")[0]


def source_files(root):
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        if rel == ".":
            dirs[:] = [d for d in dirs if d not in ("build", ".git")]
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.normpath(os.path.join(rel, name))


def public_dirs(root):
    # libs/<name>/include: "dabrix/x.h" is found there.
    libs = os.path.join(root, "libs")
    found = []
    if os.path.isdir(libs):
        for name in sorted(os.listdir(libs)):
            inc = os.path.join("libs", name, "include")
            if os.path.isdir(os.path.join(root, inc)):
                found.append(inc)
    return found


def resolve(root, including, header, search):
    for base in [os.path.dirname(including), ""] + search:
        candidate = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None  # a system or outside header


def unit_of(path):
    return os.path.splitext(path)[0]


def include_graph(root):
    files = list(source_files(root))
    search = public_dirs(root)
    edges = {}  # unit -> {unit: [file including header]}
    for path in files:
        edges.setdefault(unit_of(path), {})
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for header in INCLUDE.findall(text):
            target = resolve(root, path, header, search)
            if target is None or unit_of(target) == unit_of(path):
                continue
            edges[unit_of(path)].setdefault(unit_of(target), []).append(
                f"{os.path.basename(path)} -> {header}")
            edges.setdefault(unit_of(target), {})
    return edges


def components(edges):
    # Tarjan's algorithm, iterative: deep include chains would exhaust Python's stack.
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--strict", nargs="*", default=[], help="folders where a cycle fails the check")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    layers = read_layers(root)
    edges = include_graph(root)

    by_folder = {}
    for group in components(edges):
        by_folder.setdefault(folder_of(group[0], layers), []).append(group)

    faults = 0
    for folder in sorted(by_folder):
        strict = any(folder == s or folder.startswith(s + "/") for s in args.strict)
        groups = by_folder[folder]
        print(f"{folder}: {len(groups)} cycle(s){'' if strict else ' (reported only)'}")
        for group in groups:
            print(f"  {len(group)} units: {' '.join(group)}")
            members = set(group)
            for unit in group:
                for target in sorted(edges[unit]):
                    if target in members:
                        print(f"    {unit} -> {target}  ({'; '.join(edges[unit][target])})")
        if strict:
            faults += len(groups)
    if not by_folder:
        print("no include cycles")
    if faults:
        print(f"{faults} include cycle(s) in {' '.join(args.strict)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
