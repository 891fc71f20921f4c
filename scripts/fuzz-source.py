#!/usr/bin/env python3
"""Copies the source tree for the fuzz build, C and C++ files converted from
UTF-8 to Windows-1251 (characters it lacks, in comments only, are dropped).
Files already up to date are left alone, so the build redoes only what changed;
files gone from the source go from the copy.
Usage: fuzz-source.py SOURCE_ROOT TARGET_FOLDER"""
import os
import sys

CONVERTED = ('.cpp', '.h', '.hpp', '.c', '.inc')
SKIPPED = {'.git', 'build'}


def main():
    source, target = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    kept = set()
    for folder, dirs, files in os.walk(source):
        rel = os.path.relpath(folder, source)
        dirs[:] = [d for d in dirs if not (rel == '.' and d in SKIPPED)]
        out_folder = os.path.normpath(os.path.join(target, rel))
        os.makedirs(out_folder, exist_ok=True)
        for name in files:
            src = os.path.join(folder, name)
            with open(src, 'rb') as f:
                data = f.read()
            if name.endswith(CONVERTED):
                data = data.decode('utf-8', errors='strict').encode('cp1251', errors='ignore')
            dst = os.path.join(out_folder, name)
            kept.add(dst)
            if os.path.exists(dst):
                with open(dst, 'rb') as f:
                    if f.read() == data:
                        continue
            with open(dst, 'wb') as f:
                f.write(data)
            os.chmod(dst, os.stat(src).st_mode & 0o777)

    for folder, _, files in os.walk(target):
        for name in files:
            path = os.path.join(folder, name)
            if path not in kept:
                os.remove(path)


if __name__ == '__main__':
    main()
