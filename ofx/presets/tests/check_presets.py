#!/usr/bin/env python3
"""Checks the shipped tool preset files of a bundle folder on their own terms.

check_presets.py <bundle folder>: prints "ok", or one problem per line.
"""
import json
import os
import sys

# folder, file, group, list version, record version
TOOLS = [
    ("bloom", "index_film.json", "film", 1, 2),
    ("film_breath", "index_film.json", "film", 1, 2),
    ("damage", "index_dirt.json", "dirt", 3, 3),
    ("gate_weave", "index_film.json", "film", 1, 2),
    ("grain", "index_film.json", "film", 1, 5),
    ("halation", "index_film.json", "film", 1, 3),
]
PATCH_VERSION = 2


def ranges(node, path):
    """Every object with value, min and max, with its path."""
    if isinstance(node, dict):
        if {"value", "min", "max"} <= node.keys():
            yield path, node
        for key, child in node.items():
            yield from ranges(child, path + "." + key)
    elif isinstance(node, list):
        for i, child in enumerate(node):
            yield from ranges(child, "%s[%d]" % (path, i))


def check(bundle):
    problems = []
    for folder, name, group, list_version, record_version in TOOLS:
        path = os.path.join(bundle, "Contents", "Resources", "profiles", folder, name)
        with open(path, encoding="utf-8") as f:
            root = json.load(f)
        where = folder + "/" + name
        if list(root.keys()) != [group]:
            problems.append("%s: root members %s" % (where, list(root.keys())))
            continue
        body = root[group]
        presets = body["profiles"]
        if body.get("cereal_class_version") != list_version:
            problems.append("%s: list version %s" % (where, body.get("cereal_class_version")))
        if body["name"] != folder or body["group_name"] != group:
            problems.append("%s: name %s, group %s" % (where, body["name"], body["group_name"]))
        if len(presets) < 3:
            problems.append("%s: only %d presets" % (where, len(presets)))
            continue
        if presets[0].get("cereal_class_version") != list_version:
            problems.append("%s: preset version %s" % (where, presets[0].get("cereal_class_version")))
        if presets[0]["profile"].get("cereal_class_version") != record_version:
            problems.append("%s: record version %s" % (where, presets[0]["profile"].get("cereal_class_version")))
        ids = [p["id"] for p in presets]
        if len(set(ids)) != len(ids) or "custom" in ids or not all(ids) or not all(p["name"] for p in presets):
            problems.append("%s: ids %s" % (where, ids))
        if body["default_id"] not in ids:
            problems.append("%s: default_id %s" % (where, body["default_id"]))
        for p in presets:
            record = p["profile"]
            for rpath, r in ranges(record, p["id"]):
                low, high = sorted((r["min"], r["max"]))
                if not low <= r["value"] <= high:
                    problems.append("%s: %s = %s outside %s..%s" % (where, rpath, r["value"], r["min"], r["max"]))
            if "period" in record and not 1 <= record["period"] <= record["length"]:
                problems.append("%s: %s period %s" % (where, p["id"], record["period"]))
            if folder == "damage":
                patches = record["damage_types"]
                if [t["id"] for t in patches] != ["dust", "hairs", "scratches"]:
                    problems.append("%s: %s damage types" % (where, p["id"]))
                elif p is presets[0] and patches[0].get("cereal_class_version") != PATCH_VERSION:
                    problems.append("%s: patch version %s" % (where, patches[0].get("cereal_class_version")))
    return problems


def main():
    problems = check(sys.argv[1])
    print("\n".join(problems) if problems else "ok")


if __name__ == "__main__":
    main()
