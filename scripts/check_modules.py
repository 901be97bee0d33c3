#!/usr/bin/python3
"""Fails when a module includes or links a module above it (the graph of docs/architecture.md).

Every module owns include prefixes and CMake targets and may use only the modules it names
below and what those may use in turn. The check reads each quoted #include of the .h, .cpp,
.c and .cl files and each target named in target_link_libraries, lumidrex_test and
lumidrex_add_ofx_plugin calls of the CMakeLists.txt files. Tests and benchmarks (a tests/ or
bench/ folder) may also use testing/ and tools/.

Usage: check_modules.py [root]. Prints one line per use of a module above and exits with 1
when there is one.
"""

import os
import re
import sys

# (folder, include prefixes, targets, modules it may use directly), bottom up.
MODULES = [
    ("core", ["lumidrex/core/"], ["core"], []),
    ("catalogue", ["lumidrex/catalogue/"], ["catalogue", "catalogue_internals"], ["core"]),
    ("state", ["lumidrex/state/"], ["state"], ["catalogue"]),
    ("gpu", ["lumidrex/gpu/"], ["gpu", "gpu_test_program"], ["core"]),
    ("film", ["lumidrex/film/", "shared/"], ["film"], ["state", "gpu"]),
    ("updater", ["lumidrex/updater/"], ["signing", "network", "profile_updates"], ["catalogue"]),
    ("ofx", ["lumidrex/ofx/api/", "lumidrex/ofx/support/"], ["ofx_api", "ofx_support", "ofx_entry"], ["core"]),
    ("ofx/presets", ["lumidrex/ofx/presets/"], ["ofx_presets"], ["state"]),
    ("ofx/companion", ["lumidrex/ofx/companion/"], ["ofx_companion"], ["state"]),
    ("tools", ["lumidrex/ofxhost/"], ["ofxhost"], ["ofx"]),
    ("ofx/plugin", ["lumidrex/ofx/plugin/"], ["ofx_plugin"], ["film", "ofx", "ofx/presets", "ofx/companion"]),
    ("ui", ["lumidrex/ui/"], ["ui", "ui_resources", "ui_icon_cubeforge", "ui_icon_stocksync"], ["core"]),
    ("apps/cubeforge", ["lumidrex/cubeforge/"], ["cubeforge_export", "cubeforge"], ["film", "ui"]),
    ("apps/stocksync", ["lumidrex/stocksync/"], ["stocksync", "stocksync_resources"], ["updater", "ui"]),
    ("examples", [], [], ["apps/cubeforge", "tools"]),
    ("testing", ["lumidrex/testing/"],
     ["testing_support", "lumidrex::testing", "testing_gpu", "testing_container", "profile_fixtures"],
     ["gpu", "catalogue"]),
    ("fuzz", [], [], ["apps/stocksync", "ofx/presets", "film", "testing"]),
]
TEST_EXTRAS = ["testing", "tools"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".cl")
LINK_CALL = re.compile(r"\b(target_link_libraries|lumidrex_test|lumidrex_add_ofx_plugin)\s*\(([^()]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
NAME = re.compile(r"[A-Za-z_][\w:]*")


def closure(name, uses, seen=None):
    seen = set() if seen is None else seen
    for used in uses[name]:
        if used not in seen:
            seen.add(used)
            closure(used, uses, seen)
    return seen


def module_of(path, folders):
    best = None
    for folder in folders:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def is_test(path, module):
    rest = path[len(module) + 1:].split("/")
    return "tests" in rest[:-1] or "bench" in rest[:-1]


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    uses = {folder: used for folder, _, _, used in MODULES}
    allowed = {folder: closure(folder, uses) | {folder} for folder in uses}
    prefixes = [(prefix, folder) for folder, owned, _, _ in MODULES for prefix in owned]
    targets = {target: folder for folder, _, owned, _ in MODULES for target in owned}
    folders = list(uses)

    problems = []
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and d != "build"]
        for filename in filenames:
            full = os.path.join(dirpath, filename)
            path = os.path.relpath(full, root).replace(os.sep, "/")
            module = module_of(path, folders)
            if module is None:
                continue
            may = set(allowed[module])
            if is_test(path, module):
                for extra in TEST_EXTRAS:
                    may |= allowed[extra]
            if filename.endswith(SOURCE_SUFFIXES):
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    for prefix, owner in prefixes:
                        if m.group(1).startswith(prefix) and owner not in may:
                            line = text.count("\n", 0, m.start()) + 1
                            problems.append(f"{path}:{line}: {module} includes {m.group(1)} of {owner}")
            elif filename == "CMakeLists.txt":
                with open(full, encoding="utf-8") as f:
                    text = f.read()
                for call in LINK_CALL.finditer(text):
                    names = NAME.findall(re.sub(r"#[^\n]*", "", call.group(2)))[1:]
                    for name in names:
                        owner = targets.get(name)
                        if owner is not None and owner not in may:
                            line = text.count("\n", 0, call.start()) + 1
                            problems.append(f"{path}:{line}: {module} links {name} of {owner}")
    for problem in sorted(problems):
        print(problem)
    if problems:
        print(f"{len(problems)} use(s) of a module above; see docs/architecture.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
