#!/usr/bin/env python3
"""Runs every test program registered with CTest once, all of its tests in one process.

CTest starts one process per test case; this runs each program whole, as a developer does,
so a test that depends on what another test of its program left behind (or on running alone)
fails here. Each program gets the command line and environment that CTest gives its tests
(the gtest filter left out), in parallel across programs. A test that is not a GoogleTest case
(a script, say) is one process under CTest already and is left out.

It first checks that every test carries a label (its module's, for ctest -L <module>).

Usage: test_programs.py <build dir> [-j JOBS] [-L LABEL_REGEX] [--timeout SECONDS]

Logs go to <build dir>/test-programs/<program>.log. The exit status is 0 when every program
passed.
"""
import argparse
import concurrent.futures
import json
import os
import re
import signal
import subprocess
import sys
import time


def registered(build):
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True)
    return json.loads(listing.stdout)["tests"]


def unlabelled(tests):
    """Names of the tests without a label."""
    return [t["name"] for t in tests
            if not any(p["name"] == "LABELS" and p["value"] for p in t.get("properties", []))]


def programs(tests, build, label):
    """(name, command, working directory, test count) of each GoogleTest program, most tests first."""
    found = {}
    for test in tests:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        if label and not any(re.search(label, l) for l in props.get("LABELS", [])):
            continue
        if not any(a.startswith("--gtest_filter") for a in test["command"]):
            continue
        command = [a for a in test["command"] if not a.startswith("--gtest_")]
        key = tuple(command)
        if key not in found:
            env = dict(e.split("=", 1) for e in props.get("ENVIRONMENT", []))
            found[key] = {"command": command, "cwd": props.get("WORKING_DIRECTORY", build), "env": env, "tests": 0}
        found[key]["tests"] += 1
    result = []
    for key, p in found.items():
        # The program is the first argument after env(1) and its NAME=value entries.
        args = p["command"][1:] if os.path.basename(p["command"][0]) == "env" else p["command"]
        program = next(a for a in args if "=" not in a)
        result.append(dict(p, name=os.path.basename(program)))
    return sorted(result, key=lambda p: -p["tests"])


def run(program, logs, timeout):
    log_path = os.path.join(logs, program["name"] + ".log")
    start = time.monotonic()
    env = dict(os.environ, **program["env"])
    with open(log_path, "w") as log:
        child = subprocess.Popen(program["command"], cwd=program["cwd"], env=env, stdout=log,
                                 stderr=subprocess.STDOUT, start_new_session=True)
        try:
            code = child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
            code = "timeout"
    return program, code, time.monotonic() - start, log_path


def failures(log_path):
    with open(log_path, errors="replace") as log:
        lines = log.read().splitlines()
    failed = sorted({l.split("]", 1)[1].split()[0] for l in lines if l.startswith("[  FAILED  ]") and "." in l})
    return failed, lines[-15:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("-j", "--jobs", type=int, default=4)
    parser.add_argument("-L", "--label", default="")
    parser.add_argument("--timeout", type=int, default=1800, help="per program, in seconds")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    logs = os.path.join(build, "test-programs")
    os.makedirs(logs, exist_ok=True)
    tests = registered(build)
    missing = unlabelled(tests)
    if missing:
        print("test_programs: tests without a module label (lumidrex_test gives one; "
              "lumidrex_label_tests for add_test): " + ", ".join(missing), file=sys.stderr)
        return 1
    todo = programs(tests, build, args.label)
    if not todo:
        print("test_programs: no test programs found", file=sys.stderr)
        return 1
    bad = 0
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for program, code, seconds, log_path in pool.map(lambda p: run(p, logs, args.timeout), todo):
            status = "passed" if code == 0 else f"FAILED ({code})"
            print(f"{program['name']:45} {program['tests']:5} tests  {seconds:7.1f} s  {status}", flush=True)
            if code != 0:
                bad += 1
                failed, tail = failures(log_path)
                for name in failed:
                    print(f"    failed: {name}")
                if not failed:
                    print("    ended without a failed test (crash or timeout); last lines of " + log_path)
                    for line in tail:
                        print("      " + line)
    print(f"test_programs: {len(todo) - bad} of {len(todo)} programs passed in one process each, "
          f"{time.monotonic() - start:.0f} s; logs in {logs}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
