#!/usr/bin/python3
"""Flattens an OpenCL program into one translation unit.

Every quoted #include that resolves (beside the including file first, then in the
include folders in order) is inlined in place, framed by #line markers that name the
file it came from, relative to --root. Angle-bracket includes stay as they are (the
kernel headers only use them on the host side). A file with "#pragma once" is inlined
once; include guards are left to the OpenCL preprocessor. Nothing else is evaluated:
the host preprocessor never sees OpenCL C.

Writes the text and a Makefile-style dependency file for the build.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
PRAGMA_ONCE = re.compile(r"^\s*#\s*pragma\s+once\b")


class Flattener:
    def __init__(self, include_dirs, root):
        self.include_dirs = [os.path.abspath(d) for d in include_dirs]
        self.root = os.path.abspath(root)
        self.once = set()
        self.stack = []
        self.files = []
        self.out = []

    def display_name(self, path):
        rel = os.path.relpath(path, self.root)
        return path if rel.startswith("..") else rel

    def resolve(self, name, including, line_no):
        candidates = [os.path.dirname(including)] + self.include_dirs
        for folder in candidates:
            path = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(path):
                return path
        raise SystemExit(f'{including}:{line_no}: cannot find include "{name}"')

    def expand(self, path):
        if path in self.once:
            return
        if path in self.stack:
            raise SystemExit(f"{path}: include cycle through {' -> '.join(self.stack)}")
        self.stack.append(path)
        if path not in self.files:
            self.files.append(path)
        name = self.display_name(path)
        self.out.append(f'#line 1 "{name}"\n')
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if m:
                self.expand(self.resolve(m.group(1), path, number))
                self.out.append(f'#line {number + 1} "{name}"\n')
            elif PRAGMA_ONCE.match(line):
                self.once.add(path)
                self.out.append("\n")
            else:
                self.out.append(line + "\n")
        self.stack.pop()


def write_text(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--entry", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--depfile")
    parser.add_argument("--root", default=".")
    parser.add_argument("-I", dest="include_dirs", action="append", default=[])
    args = parser.parse_args()

    flattener = Flattener(args.include_dirs, args.root)
    flattener.expand(os.path.abspath(args.entry))
    write_text(args.output, "".join(flattener.out))
    if args.depfile:
        def esc(p):
            return p.replace(" ", "\\ ")
        deps = " ".join(esc(f) for f in flattener.files)
        write_text(args.depfile, f"{esc(os.path.abspath(args.output))}: {deps}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
