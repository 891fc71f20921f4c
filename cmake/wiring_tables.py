#!/usr/bin/env python3
"""The program's tables of calls into later subsystems, read from the sources.

A table is a struct whose members (or members of its member structs) are
function pointers, with one process-wide instance declared `extern` in a
header. The struct is the one list of its slots: this script reads the
declarations and writes the registry the program enumerates at run time.

  wiring_tables.py ROOT --emit OUT.cpp [--folders F...]   the registry source
  wiring_tables.py ROOT --check [--folders F...]           fails on a table no header declares
  wiring_tables.py ROOT --list [--folders F...]            table.slot a line
  wiring_tables.py ROOT --twice [--folders F...]           slots that more than one program file assigns

--folders limits the tables to those declared under the folders named (the
program's layers); --exclude leaves folders out.
"""
import argparse
import os
import re
import sys

SKIP_DIRS = {"build", ".git", "tests", "test", "testing", "bench", "fuzz", "third_party"}
FN_PTR = re.compile(r"\(\s*(?:[A-Za-z_]\w*\s+)?\*\s*(?:const\s+)?([A-Za-z_]\w*)\s*\)\s*\(")
FN_ALIAS_USING = re.compile(r"\busing\s+([A-Za-z_]\w*)\s*=\s*[^;]*\(\s*(?:[A-Za-z_]\w*\s+)?\*\s*\)\s*\(")
FN_ALIAS_TYPEDEF = re.compile(r"\btypedef\b[^;]*?\(\s*(?:[A-Za-z_]\w*\s+)?\*\s*([A-Za-z_]\w*)\s*\)\s*\(")
IDENT = re.compile(r"[A-Za-z_]\w*")


def strip(text):
    """The text with comments, literals and preprocessor lines blanked (newlines kept)."""
    out, i, n, line_start = [], 0, len(text), True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            while i < n and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
            continue
        if c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""' + "\n" * text.count("\n", i, end))
                i = end
                continue
        if c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum()
                                  and text[i + 2:i + 3] != "'"):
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


class Scope:
    def __init__(self, kind, name, start):
        self.kind, self.name, self.start = kind, name, start
        self.members = []  # statements at this scope (struct scopes)


def scan(text):
    """Structs (qualified name -> member statements) and namespace-scope statements of one file.

    A statement is (text, namespace, anonymous): anonymous when it lies in an
    unnamed namespace. Member statements of a struct hold nested struct
    definitions as ("struct", qualified name, declarators)."""
    structs, statements = {}, []
    stack = [Scope("namespace", "", 0)]
    head = []  # the text since the last ; { or } at the current scope
    i, n = 0, len(text)

    def namespace_path():
        return "::".join(s.name for s in stack if s.kind == "namespace" and s.name)

    def anonymous():
        return any(s.kind == "namespace" and s.name == "<anon>" for s in stack)

    def record_path():
        parts = [s.name for s in stack if s.kind in ("namespace", "struct") and s.name and s.name != "<anon>"]
        return "::".join(parts)

    pending_struct = None  # the struct just closed: its declarators follow
    while i < n:
        c = text[i]
        if c == "{":
            h = "".join(head).strip()
            head = []
            top = stack[-1]
            m_ns = re.fullmatch(r"(?:inline\s+)?namespace\s*([\w:]*)", h)
            m_st = re.fullmatch(r"(?:typedef\s+)?(?:struct|class|union)\s*(?:alignas\([^)]*\)\s*)?([A-Za-z_]\w*)?\s*(?:final)?\s*(?::[^{]*)?", h)
            if m_ns:
                names = m_ns.group(1).split("::") if m_ns.group(1) else ["<anon>"]
                for nm in names:
                    stack.append(Scope("namespace", nm, i))
                stack[-1].count = len(names)
            elif re.fullmatch(r'extern\s*""', h):
                stack.append(Scope("linkage", "", i))
            elif m_st and top.kind in ("namespace", "linkage", "struct"):
                name = m_st.group(1) or ""
                s = Scope("struct", name, i)
                s.typedef = h.startswith("typedef")
                stack.append(s)
            else:
                # A function body, an initialiser, an enum: skipped whole.
                depth, j = 1, i + 1
                while j < n and depth:
                    depth += {"{": 1, "}": -1}.get(text[j], 0)
                    j += 1
                if re.search(r"\)\s*(?:const|noexcept|override|final|\s)*$", h) and "=" not in h:
                    # A function's body ends it without a ;.
                    i = j
                    continue
                head = [h, " {} "]
                i = j
                continue
            i += 1
            continue
        if c == "}":
            if len(stack) == 1:
                raise ValueError("a } closes nothing at offset %d" % i)
            s = stack.pop()
            if s.kind == "namespace":
                for _ in range(getattr(s, "count", 1) - 1):
                    stack.pop()
            if s.kind == "struct":
                qual = record_path()
                own = (qual + "::" if qual else "") + (s.name or "<unnamed%d>" % s.start)
                if s.name:
                    structs[own] = s.members
                pending_struct = (own, s)
                head = []
            else:
                head = []
            i += 1
            continue
        if c == ";":
            h = "".join(head).strip()
            head = []
            top = stack[-1]
            if pending_struct:
                own, s = pending_struct
                pending_struct = None
                declarators = [d.strip() for d in h.split(",") if d.strip()]
                if s.typedef and top.kind != "struct":
                    for d in declarators:
                        if IDENT.fullmatch(d):
                            qual = namespace_path()
                            structs[(qual + "::" if qual else "") + d] = s.members
                elif top.kind == "struct":
                    top.members.append(("struct", own, s.members, declarators))
                else:
                    for d in declarators:
                        statements.append(("inline-struct " + d, namespace_path(), anonymous(), s.members))
            elif top.kind == "struct":
                top.members.append(("text", re.sub(r"^(?:(?:public|private|protected)\s*:\s*)+", "", h)))
            elif top.kind in ("namespace", "linkage"):
                statements.append((h, namespace_path(), anonymous(), None))
            i += 1
            continue
        if pending_struct and not c.isspace() and c not in ",*&" and not (c.isalnum() or c in "_[]()="):
            pending_struct = None
        head.append(c)
        i += 1
    return structs, statements


def slots_of(members, structs, aliases, ns, prefix="", seen=()):
    """The slots (dotted names) of a struct's members."""
    out = []
    for m in members:
        if m[0] == "struct":
            _, _, sub, declarators = m
            for d in declarators:
                name = IDENT.match(d)
                if name:
                    out += slots_of(sub, structs, aliases, ns, prefix + name.group(0) + ".", seen)
            continue
        h = m[1]
        if re.match(r"\s*(?:static|using|typedef|friend|template|enum)\b", h):
            continue
        fn = FN_PTR.search(h)
        if fn and h.find("(") == fn.start():
            out.append(prefix + fn.group(1))
            continue
        if "(" in h:
            continue  # a member function
        dm = re.fullmatch(r"\s*(?:const\s+)?((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)\s+([A-Za-z_]\w*)\s*(?:\{[^}]*\}|=\s*[^,]*)?", h)
        if not dm:
            continue
        typ, name = dm.group(1), dm.group(2)
        if typ in aliases or typ.split("::")[-1] in aliases:
            out.append(prefix + name)
            continue
        sub_name = resolve(typ, ns, structs)
        if sub_name and sub_name not in seen:
            out += slots_of(structs[sub_name], structs, aliases, ns, prefix + name + ".", seen + (sub_name,))
    return out


def resolve(typ, ns, structs):
    parts = ns.split("::") if ns else []
    for k in range(len(parts), -1, -1):
        cand = "::".join(parts[:k] + [typ])
        if cand in structs:
            return cand
    return None


def source_files(root, headers_only=False):
    ends = (".h",) if headers_only else (".h", ".cpp")
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(ends) and not name.endswith("_test.cpp"):
                yield os.path.relpath(os.path.join(top, name), root)


def under(path, folders):
    return any(path == f or path.startswith(f.rstrip("/") + "/") for f in folders)


EXTERN = re.compile(r"extern\s+(?:const\s+)?((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)\s+([A-Za-z_]\w*)\s*")
DEFINITION = re.compile(r"(?:inline\s+|constinit\s+)*((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)\s+((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)\s*(?:\{.*\}|=.*)?")


def collect(root, headers_only=False):
    """Every struct with slots, and every process-wide instance of one."""
    structs, aliases, per_file = {}, set(), {}
    for path in source_files(root, headers_only):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = strip(f.read())
        aliases.update(FN_ALIAS_USING.findall(text))
        aliases.update(FN_ALIAS_TYPEDEF.findall(text))
        try:
            s, st = scan(text)
        except ValueError as e:
            raise SystemExit(f"{path}: {e}")
        structs.update(s)
        per_file[path] = st
    tables, defined = [], []
    for path, statements in per_file.items():
        for h, ns, anon, inline_members in statements:
            if inline_members is not None:
                continue
            m = EXTERN.fullmatch(h)
            if m and path.endswith(".h"):
                sname = resolve(m.group(1), ns, structs)
                if sname:
                    slots = slots_of(structs[sname], structs, aliases, sname.rsplit("::", 1)[0] if "::" in sname else "")
                    if slots:
                        tables.append({"header": path, "ns": ns, "name": m.group(2), "slots": slots})
                continue
            m = DEFINITION.fullmatch(h)
            if m and not h.startswith(("static ", "using ", "typedef ", "return ", "extern ", "friend ")) and not anon:
                sname = resolve(m.group(1), ns, structs)
                if sname and slots_of(structs[sname], structs, aliases, ""):
                    defined.append((path, ns, m.group(2).split("::")[-1], m.group(2)))
    tables.sort(key=lambda t: (t["name"], t["header"]))
    return tables, defined


def read_kept(path):
    """The kept list of empty slots: (table, slot, reason) a line."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split(None, 2)
            out.append((parts[0], parts[1] if len(parts) > 1 else "", parts[2] if len(parts) > 2 else ""))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--emit")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--twice", action="store_true")
    ap.add_argument("--reasons", help="the kept list of empty slots: its reasons go into the registry")
    ap.add_argument("--folders", nargs="*", default=[])
    ap.add_argument("--exclude", nargs="*", default=[])
    a = ap.parse_args()
    tables, defined = collect(a.root, headers_only=not a.check)

    def wanted(path):
        return (not a.folders or under(path, a.folders)) and not under(path, a.exclude)

    mine = [t for t in tables if wanted(t["header"])]
    if a.list:
        for t in mine:
            for s in t["slots"]:
                print(f"{t['name']}.{s}")
        print(f"{len(mine)} tables, {sum(len(t['slots']) for t in mine)} slots", file=sys.stderr)
    if a.twice:
        # Program files only: the tools under */tools/ are programs of their own.
        texts = {}
        for path in source_files(a.root):
            if "/tools/" not in "/" + path:
                with open(os.path.join(a.root, path), encoding="utf-8", errors="replace") as f:
                    texts[path] = strip(f.read())
        for t in mine:
            for slot in t["slots"]:
                pat = re.compile(r"\b" + re.escape(t["name"]) + r"\s*\.\s*" +
                                 r"\s*\.\s*".join(map(re.escape, slot.split("."))) + r"\s*=(?!=)")
                files = [p for p, text in texts.items() if pat.search(text)]
                if len(files) > 1:
                    print(f"{t['name']}.{slot}: {' '.join(files)}")
    if a.check:
        declared = {(t["ns"], t["name"]) for t in tables}
        bad = [d for d in defined if wanted(d[0]) and (d[1], d[2]) not in declared and not ("::" in d[3])]
        for path, ns, name, _ in bad:
            print(f"{path}: the table '{name}' has a process-wide instance that no header declares extern "
                  f"(the program cannot list it): declare it in its header, or keep it in an unnamed namespace")
        if bad:
            return 1
    if a.emit:
        lines = ["// Made by cmake/wiring_tables.py from the tables' declarations; not edited by hand.",
                 '#include "ordel/wiring/registry.h"', ""]
        for h in sorted({t["header"] for t in mine}):
            lines.append(f'#include "{h}"')
        lines += ["", "namespace wiring {", "", "const Slot all_slots[] = {"]
        for t in mine:
            q = (t["ns"] + "::" if t["ns"] else "") + t["name"]
            for s in t["slots"]:
                lines.append(f'    {{"{t["name"]}", "{s}", &{q}.{s}, sizeof {q}.{s}}},')
        lines += ["};", "", "const std::size_t slot_count = sizeof all_slots / sizeof all_slots[0];", ""]
        lines += ["const KeptReason kept_reasons[] = {"]
        for table, slot, reason in read_kept(a.reasons) if a.reasons else []:
            text = reason.replace("\\", "\\\\").replace('"', '\\"')
            lines.append(f'    {{"{table}", "{slot}", "{text}"}},')
        lines += ['    {nullptr, nullptr, nullptr},', "};", "", "}  // namespace wiring", ""]
        text = "\n".join(lines)
        old = open(a.emit, encoding="utf-8").read() if os.path.exists(a.emit) else None
        if old != text:
            with open(a.emit, "w", encoding="utf-8") as f:
                f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
