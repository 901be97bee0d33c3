"""Rows of a profile database, for the update tests: one line per row of "profiles", by id,
"id|revision|is_published|local_path", the last two read from the row's MessagePack data.

usage: profile_rows.py DATABASE
"""
import sqlite3
import sys

import msgpack

db = sqlite3.connect(sys.argv[1])
for id_, data in db.execute('SELECT "id", "data" FROM "profiles" ORDER BY "id"'):
    record = msgpack.unpackb(data, raw=False)
    print(f'{id_}|{record["revision"]}|{int(record["is_published"])}|{record["local_path"]}')
