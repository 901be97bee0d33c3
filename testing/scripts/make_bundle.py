"""Builds a profiles bundle (a zip archive) for the bundle tests with Python's zipfile.

usage: make_bundle.py OUT SPEC

SPEC is a JSON file: {"entries": [...], "corrupt": NAME (optional)}. Each entry has a "name",
stored as given (so "../x", "/abs" and "a\\b" stay as they are), and one of:
  "source": PATH   a file entry with the bytes of PATH
  "text": TEXT     a file entry with TEXT
  "symlink": DEST  a Unix symbolic link entry pointing at DEST
  "zeros": N       a file entry of N zero bytes
A name ending in "/" makes a folder entry. Entries are stored uncompressed unless they have
"deflate": true; "stated_size": N writes N as the entry's uncompressed size in its local and
central headers, whatever it holds. With "corrupt" the first data byte of that entry is flipped,
so its CRC no longer matches.
"""
import json
import stat
import struct
import sys
import zipfile


def state_size(out, name, local_offset, size):
    """Writes size as the uncompressed size of entry name in both of its headers."""
    with open(out, "r+b") as f:
        data = f.read()
        f.seek(local_offset + 22)
        f.write(struct.pack("<I", size))
        end = data.rindex(b"PK\x05\x06")
        at = struct.unpack("<I", data[end + 16:end + 20])[0]
        while data[at:at + 4] == b"PK\x01\x02":
            name_length, extra_length, comment_length = struct.unpack("<HHH", data[at + 28:at + 34])
            if data[at + 46:at + 46 + name_length].decode() == name:
                f.seek(at + 24)
                f.write(struct.pack("<I", size))
            at += 46 + name_length + extra_length + comment_length


def main():
    out, spec_path = sys.argv[1], sys.argv[2]
    with open(spec_path) as f:
        spec = json.load(f)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as archive:
        for entry in spec["entries"]:
            info = zipfile.ZipInfo(entry["name"], date_time=(2024, 1, 1, 0, 0, 0))
            if entry.get("deflate"):
                info.compress_type = zipfile.ZIP_DEFLATED
            if "symlink" in entry:
                info.create_system = 3
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                archive.writestr(info, entry["symlink"])
            elif entry["name"].endswith("/"):
                info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
                archive.writestr(info, b"")
            elif "zeros" in entry:
                archive.writestr(info, bytes(entry["zeros"]))
            elif "source" in entry:
                with open(entry["source"], "rb") as f:
                    archive.writestr(info, f.read())
            else:
                archive.writestr(info, entry.get("text", "").encode())
        offsets = {i.filename: i.header_offset for i in archive.infolist()}
    for entry in spec["entries"]:
        if "stated_size" in entry:
            state_size(out, entry["name"], offsets[entry["name"]], entry["stated_size"])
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
