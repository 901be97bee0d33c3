"""Builds a profiles bundle (a zip archive) for the bundle tests with Python's zipfile.

usage: make_bundle.py OUT SPEC

SPEC is a JSON file: {"entries": [...], "corrupt": NAME (optional)}. Each entry has a "name",
stored as given (so "../x", "/abs" and "a\\b" stay as they are), and one of:
  "source": PATH   a file entry with the bytes of PATH
  "text": TEXT     a file entry with TEXT
  "symlink": DEST  a Unix symbolic link entry pointing at DEST
A name ending in "/" makes a folder entry. Entries are stored uncompressed; with "corrupt" the
first data byte of that entry is flipped, so its CRC no longer matches.
"""
import json
import stat
import struct
import sys
import zipfile


def main():
    out, spec_path = sys.argv[1], sys.argv[2]
    with open(spec_path) as f:
        spec = json.load(f)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as archive:
        for entry in spec["entries"]:
            info = zipfile.ZipInfo(entry["name"], date_time=(2024, 1, 1, 0, 0, 0))
            if "symlink" in entry:
                info.create_system = 3
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                archive.writestr(info, entry["symlink"])
            elif entry["name"].endswith("/"):
                info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
                archive.writestr(info, b"")
            elif "source" in entry:
                with open(entry["source"], "rb") as f:
                    archive.writestr(info, f.read())
            else:
                archive.writestr(info, entry.get("text", "").encode())
        offsets = {i.filename: i.header_offset for i in archive.infolist()}
    if "corrupt" in spec:
        with open(out, "r+b") as f:
            offset = offsets[spec["corrupt"]]
            f.seek(offset + 26)
            name_length, extra_length = struct.unpack("<HH", f.read(4))
            data = offset + 30 + name_length + extra_length
            f.seek(data)
            byte = f.read(1)[0]
            f.seek(data)
            f.write(bytes([byte ^ 0xFF]))


if __name__ == "__main__":
    main()
