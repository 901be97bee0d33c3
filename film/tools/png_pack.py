"""PNG writing and image packs for the build-time image generators.

encode_png writes an 8-bit RGB or RGBA image as one IHDR, the given ancillary
chunks, one IDAT and IEND. Each row takes the filter (of None, Sub and Up, or
of those asked for) with the smallest sum of absolute values, the usual
heuristic of PNG encoders; large images of few edges do well with Up alone.

A pack is what the library embeds: for each image an unsigned 32-bit
little-endian length, the PNG file and zero bytes up to a multiple of 4.
"""
import os
import struct
import zlib

import numpy as np

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def text_chunk(keyword, text):
    return chunk(b"tEXt", keyword.encode("latin-1") + b"\0" + text.encode("latin-1"))


def phys_chunk(pixels_per_metre):
    return chunk(b"pHYs", struct.pack(">IIB", pixels_per_metre, pixels_per_metre, 1))


def xmp_chunk(packet):
    # Keyword, no compression, empty language tag and translated keyword, UTF-8 text.
    return chunk(b"iTXt", b"XML:com.adobe.xmp\0\0\0\0\0" + packet.encode("utf-8"))


FILTERS = {"none": 0, "sub": 1, "up": 2}


def _filter(rows, kind, bpp):
    if kind == "none":
        return rows
    out = rows.copy()
    if kind == "sub":
        out[:, bpp:] = rows[:, bpp:] - rows[:, :-bpp]
    else:
        out[1:] = rows[1:] - rows[:-1]
    return out


def _filtered_rows(image, filters):
    rows = image.reshape(image.shape[0], -1)
    bpp = image.shape[2]
    if len(filters) == 1:
        out = np.empty((rows.shape[0], rows.shape[1] + 1), np.uint8)
        out[:, 0] = FILTERS[filters[0]]
        out[:, 1:] = _filter(rows, filters[0], bpp)
        return out
    candidates = np.stack([_filter(rows, kind, bpp) for kind in filters])
    # Residuals read as signed bytes; the smallest sum of magnitudes wins.
    cost = np.abs(candidates.view(np.int8).astype(np.int32)).sum(axis=2)
    choice = cost.argmin(axis=0)
    out = np.empty((rows.shape[0], rows.shape[1] + 1), np.uint8)
    out[:, 0] = np.array([FILTERS[kind] for kind in filters], np.uint8)[choice]
    out[:, 1:] = candidates[choice, np.arange(rows.shape[0])]
    return out


def encode_png(image, ancillary=(), level=6, filters=("none", "sub", "up")):
    """image: H x W x 3 (RGB) or H x W x 4 (RGBA), uint8."""
    image = np.ascontiguousarray(image, dtype=np.uint8)
    height, width, channels = image.shape
    colour_type = {3: 2, 4: 6}[channels]
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    data = zlib.compress(_filtered_rows(image, filters).tobytes(), level)
    return SIGNATURE + chunk(b"IHDR", header) + b"".join(ancillary) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def write_pack(path, files):
    """Writes the pack under a temporary name and renames it into place."""
    parts = []
    for data in files:
        parts.append(struct.pack("<I", len(data)))
        parts.append(data)
        parts.append(b"\0" * (-len(data) % 4))
    temporary = path + ".part"
    with open(temporary, "wb") as out:
        out.write(b"".join(parts))
    os.replace(temporary, path)


def read_pack(path):
    with open(path, "rb") as f:
        block = f.read()
    files, at = [], 0
    while at < len(block):
        (length,) = struct.unpack_from("<I", block, at)
        files.append(block[at + 4:at + 4 + length])
        at += 4 + length + (-length % 4)
    return files
