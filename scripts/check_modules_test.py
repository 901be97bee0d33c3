#!/usr/bin/python3
"""Checks check_modules.py itself: the tree as it is passes, and a copy of it with one planted
upward include, or one planted upward link, fails and names the planted line."""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CHECK = os.path.join(HERE, "check_modules.py")
KEPT = (".h", ".hpp", ".cpp", ".c", ".cl", "CMakeLists.txt")


def run(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout


def copy_tree(dest):
    for dirpath, dirnames, filenames in os.walk(ROOT):
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and d != "build"]
        for filename in filenames:
            if filename.endswith(KEPT):
                source = os.path.join(dirpath, filename)
                target = os.path.join(dest, os.path.relpath(source, ROOT))
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copyfile(source, target)


def append(path, text):
    with open(path, "a", encoding="utf-8") as f:
        f.write(text)


def main():
    failures = []
    code, out = run(ROOT)
    if code != 0:
        failures.append(f"the tree itself fails:\n{out}")
    cases = [
        ("state/src/StateFile.cpp", '#include "lumidrex/film/processor/Film.h"\n',
         "state includes lumidrex/film/processor/Film.h of film"),
        ("gpu/include/lumidrex/gpu/Kernel.h", '#include "lumidrex/state/State.h"\n',
         "gpu includes lumidrex/state/State.h of state"),
        ("catalogue/CMakeLists.txt", "target_link_libraries(catalogue PRIVATE gpu)\n",
         "catalogue links gpu of gpu"),
        ("core/tests/CMakeLists.txt", "lumidrex_test(planted SOURCES a.cpp LIBS core film)\n",
         "core links film of film"),
    ]
    for path, planted, expected in cases:
        with tempfile.TemporaryDirectory(prefix="check-modules-") as copy:
            copy_tree(copy)
            append(os.path.join(copy, path), planted)
            code, out = run(copy)
            if code != 1 or expected not in out or out.count("\n") != 1:
                failures.append(f"{path}: planted '{planted.strip()}' gave exit {code}:\n{out}")
    for failure in failures:
        print(failure)
    total = 1 + len(cases)
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
