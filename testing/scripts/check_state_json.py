#!/usr/bin/env python3
"""Checks a state file on its own terms: key order of every object, where
"cereal_class_version" stands (first member, first object of its type in writing order
only, with the expected number) and the text conventions. Reads the file from argv[1]
and prints "ok" or the first problem found."""
import json
import sys

RANGE = ["value", "min", "max"]
# type: (class version or None, [(key, child type or None)])
SCHEMA = {
    "State": (7, [("enabled", None), ("input", "Input"), ("film", "FilmProfile"), ("expand", "Expand"),
                  ("print_options", "Print"), ("grain_options", "Grain"), ("bloom_options", "Bloom"),
                  ("halation_options", "Halation"), ("vignette_options", "Vignette"),
                  ("film_breath", "FilmBreath"), ("gate_weave", "GateWeave"), ("output", "Output"),
                  ("export_options", "Export"), ("film_compression", "FilmCompression"),
                  ("film_damage", "FilmDamage"), ("overscan", "Overscan")]),
    "Input": (8, [("enabled", None), ("space.type", None), ("space.id", None), ("space.name", None),
                  ("space.expandable", None), ("space.transform_func.is_identity", None),
                  ("space.transform_lut.is_identity", None), ("camera", "Camera"),
                  ("ca_reduction", "CAReduction"), ("wb", "WhiteBalance"), ("precision_half", None),
                  ("space_active", None), ("developer", "Developer")]),
    "Camera": (2, [("enabled", None), ("profile", "CLutFile"), ("exposure", "Exposure")]),
    "Exposure": (0, [("enabled", None), ("compensation", None), ("min", None), ("max", None), ("delim", None)]),
    "CLutFile": (None, [(k, None) for k in ["id", "is_exist", "normalize", "id_hash", "local_path",
                                              "cache_dir_path", "storage_dir_path", "path_hash",
                                              "cache_dir_hash", "storage_dir_hash"]]),
    "CAReduction": (1, [("enabled", None), ("basic_size", None), ("amount", "Range"), ("details", "Range")]),
    "WhiteBalance": (1, [("temperature", "Range"), ("tint", "Range")]),
    "Developer": (2, [("enabled", None), ("contrast", "Range"), ("midtone_point", "Range"),
                      ("color_contrast", "Range"), ("color_boost", "Range")]),
    "FilmProfile": (3, [("enabled", None), ("iso_index", None), ("compression_impact", "Range"),
                        ("compression_enabled", None), ("profile", "CLutFile"), ("compensate_paper", None)]),
    "FilmCompression": (1, [("enabled", None), ("impact", "Range"), ("white_point", "Cut"), ("range", "Range"),
                            ("color_density", "Range")]),
    "Expand": (2, [("enabled", None), ("auto_enabled", None), ("blacks", "Cut"), ("whites", "Cut"),
                   ("value.mode", None), ("value.impact", None), ("clipping", "Clipping")]),
    "Clipping": (None, [("low", None), ("high", None)]),
    "Cut": (1, [(k, None) for k in RANGE]),
    "Range": (None, [(k, None) for k in RANGE]),
    "Print": (5, [("enabled", None), ("print_density", None), ("exposure", None), ("tonal_contrast", "Range"),
                  ("color_density", "Range"), ("saturation", "Range"), ("print_film_emulation", None),
                  ("print_model", None), ("color_head", "ColorHead"), ("cineon_print_space", None),
                  ("print_media", "FilmProfile"), ("toning", "SplitToning")]),
    "ColorHead": (2, [("enabled", None), ("yellow", "Range"), ("magenta", "Range"), ("cyan", "Range"),
                      ("preserve_exposure", "Range"), ("blending", "Blending"), ("preserve_density", None),
                      ("colors_gang", None)]),
    "Blending": (0, [("mode", None), ("opacity", "Range")]),
    "SplitToning": (2, [("enabled", None), ("shadows", "Range"), ("midtones", "Range"), ("highlights", "Range")]),
    "Grain": (5, [("scale", "Range"), ("enabled", None), ("canvas_size", "CanvasSize"), ("amount", "Range"),
                  ("shadows", "Range"), ("midtones", "Range"), ("highlights", "Range"), ("color", "Range"),
                  ("cluster_size", None), ("rotation", None), ("is_colored", None), ("is_clustered", None),
                  ("resolution_factor", "Range"), ("resolution_type", None), ("type", None)]),
    "CanvasSize": (None, [("width", None), ("height", None)]),
    "MaskView": (None, [("mode", None), ("level", None)]),
    "Bloom": (2, [("enabled", None), ("mask_view", "MaskView"), ("basic_size", None),
                  ("lights_mask_level", "Range"), ("edges_mask", "EdgesMask"), ("bloom", "BloomObject"),
                  ("falloff", "Range"), ("saturation", "Range"), ("impact", "Range")]),
    "EdgesMask": (None, [("edge_radius", None), ("edge_width", None), ("edge_strength", None),
                         ("details_radius", "Range")]),
    "BloomObject": (None, [("thresholds", "Thresholds"), ("diffusion_amount", "Range"),
                           ("brightness_amplify", "Range"), ("inverse_mask", "InverseMask")]),
    "Thresholds": (None, [("upper_value", None), ("min", None), ("max", None)]),
    "InverseMask": (None, [("edge_radius", None)]),
    "Halation": (3, [("enabled", None), ("basic_size", None), ("mask_view", "MaskView"),
                     ("exposure", "HalationExposure"), ("local_diffusion", "Range"), ("hue", "Range"),
                     ("power", "Range"), ("blue_compensation", "Range"), ("global_diffusion", "Range"),
                     ("opacity", "Range"), ("smoothness", "Range")]),
    "HalationExposure": (None, [("threshold", "Range"), ("low", "Range"), ("high", "Range")]),
    "Vignette": (2, [("enabled", None), ("mask_view", "MaskView"), ("gradient", "RangePair"),
                     ("exposure", "Range"), ("position", "Position"), ("ratio", "Range"), ("opacity", "Range")]),
    "RangePair": (None, [("value0", "Range"), ("value1", "Range")]),
    "Position": (None, [("coord", "Point"), ("in_progress", None)]),
    "Point": (None, [("value0", None), ("value1", None)]),
    "FilmBreath": (2, [("enabled", None), ("period", None), ("length", None), ("exposure", "TimeCurve"),
                       ("contrast", "TimeCurve"), ("color", "TimeCurve"), ("impact", "Range")]),
    "TimeCurve": (0, [("impact", "Range")]),
    "GateWeave": (2, [("enabled", None), ("auto_zoom", None), ("period", None), ("length", None),
                      ("scale", None), ("translate_x", None), ("translate_y", None), ("angle", None),
                      ("translate_curve_x", "TimeCurve"), ("translate_curve_y", "TimeCurve"),
                      ("rotate", "TimeCurve"), ("impact", "Range")]),
    "Output": (4, [("false_colors", "FalseColors"), ("opacity", "Range"), ("space_active", None),
                   ("clipping_colors", "ClippingColors")]),
    "FalseColors": (3, [("enabled", None), ("scale_enabled", None)]),
    "ClippingColors": (1, [("enabled", None)]),
    "Export": (4, [(k, None) for k in ["options.resolution", "enabled.grain", "enabled.bloom",
                                        "enabled.halation", "enabled.vignette", "enabled.auto_expand",
                                        "enabled.film_breath", "enabled.gate_weave", "enabled.camera_profile",
                                        "enabled.film_damage", "enabled.film_compression",
                                        "enabled.developer", "enabled.overscan"]]),
    "FilmDamage": (3, [("enabled", None), ("opacity", "Range"), ("chromaticity", "Range"),
                       ("total_amount", "Range"), ("period", None), ("length", None), ("period_jitter", None),
                       ("damage_types", "[PatchState]"), ("amount_jitter", None), ("freeze", None)]),
    "PatchState": (2, [("enabled", None), ("id", None), ("name", None), ("amount", "Range"),
                       ("opacity", "Range"), ("scale", "Range"), ("size_balance", "Range"),
                       ("negative_balance", "Range"), ("chromaticity", "Range")]),
    "Overscan": (2, [("enabled", None), ("id", None), ("gate_shape_id", None), ("scale", "Range"),
                     ("gate_defocus", "Range"), ("exposure", None), ("static_gate", None),
                     ("perforation_mode", None), ("flip", None), ("lens_zoom", "Range"),
                     ("offset_x", "Range"), ("offset_y", "Range"), ("film_orientation", None)]),
}

VERSION_KEY = "cereal_class_version"


class Problem(Exception):
    pass


def pairs(items):
    return list(items)  # keep the members in file order, duplicates included


def check(node, type_name, path, seen):
    if type_name.startswith("["):
        if not isinstance(node, list):
            raise Problem(f"{path}: expected an array")
        for i, element in enumerate(node):
            check(element, type_name[1:-1], f"{path}[{i}]", seen)
        return
    if not isinstance(node, list) or any(not isinstance(m, tuple) for m in node):
        raise Problem(f"{path}: expected an object")
    version, members = SCHEMA[type_name]
    keys = [k for k, _ in node]
    if version is not None and type_name not in seen:
        seen.add(type_name)
        if not keys or keys[0] != VERSION_KEY:
            raise Problem(f"{path}: first {type_name} lacks {VERSION_KEY} as its first member")
        if node[0][1] != version or isinstance(node[0][1], bool):
            raise Problem(f"{path}: {type_name} version {node[0][1]}, expected {version}")
        node = node[1:]
        keys = keys[1:]
    if VERSION_KEY in keys:
        raise Problem(f"{path}: {VERSION_KEY} at a later {type_name}")
    expected = [k for k, _ in members]
    if keys != expected:
        raise Problem(f"{path}: keys {keys}, expected {expected}")
    for (key, value), (_, child) in zip(node, members):
        if child is not None:
            check(value, child, f"{path}.{key}", seen)
        elif isinstance(value, list) and value and isinstance(value[0], tuple):
            raise Problem(f"{path}.{key}: unexpected object")


def main():
    raw = open(sys.argv[1], "rb").read()
    try:
        if raw.startswith(b"\xef\xbb\xbf"):
            raise Problem("byte-order mark")
        if raw.endswith(b"\n"):
            raise Problem("final line break")
        if b"\t" in raw or b"\r" in raw:
            raise Problem("indent other than spaces")
        for number, line in enumerate(raw.decode("utf-8").split("\n"), 1):
            indent = len(line) - len(line.lstrip(" "))
            if indent % 4:
                raise Problem(f"line {number}: indent of {indent} spaces")
        root = json.loads(raw, object_pairs_hook=pairs)
        if not isinstance(root, list) or len(root) != 1 or root[0][0] != "state":
            raise Problem("root must hold the single member \"state\"")
        check(root[0][1], "State", "state", set())
    except Problem as problem:
        print(problem)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
