#!/usr/bin/env python3
"""Writes the simulated controller's starting memory from the demo parameter database.

MOR: one parameter block per top-level description ahead of the first block member, its members'
values in key order: numbers little-endian by data type, fixed strings zero-filled to their length,
curves and maps as n, [m], then the X, Y [, Z] points as unsigned 16-bit numbers. KELM: parameters
1 to N back to back, high byte first, in a 130-byte image.

    make_controller_data.py DATABASE OUTPUT          write OUTPUT
    make_controller_data.py DATABASE OUTPUT --check  fail when OUTPUT differs from what it would write
"""
import math
import sqlite3
import struct
import sys

BLOCK = 15
NUMBER_TYPES = {1: (1, False), 2: (1, True), 3: (2, True), 4: (2, False), 5: (4, True), 6: (4, False),
                16: (1, False), 17: (2, False), 18: (4, False)}
KELM_TYPES = {t: w for t, w in NUMBER_TYPES.items() if w[0] <= 2}
FIXED_STRING, MAP, CURVE = 10, 12, 14
MAX_BLOCK_BYTES = 40  # one answer telegram of the controller
IMAGE_BYTES = 130

HEADER = """\
# Starting memory of the simulated controllers, written by make_controller_data.py from the demo
# parameter database; do not edit by hand.
# "block N" starts a MOR parameter block, "image" the KELM parameter image (130 bytes);
# hex bytes follow on any number of lines.
"""


def single(value):
    """A coefficient as the program holds it: a 32-bit float."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def to_raw(factors, physical):
    a, b, c, d, e, f = (single(v) for v in factors)
    p = float(physical)
    denominator = (d * p + e) * p + f
    q = ((a * p + b) * p + c) / denominator if denominator != 0 else p
    return int(math.floor(q + 0.5)) if q >= 0 else -int(math.floor(-q + 0.5))


def number_bytes(raw, width, signed, big_endian, what):
    low, high = (-(1 << (8 * width - 1)), (1 << (8 * width - 1)) - 1) if signed else (0, (1 << (8 * width)) - 1)
    if not low <= raw <= high:
        raise SystemExit(f"{what}: raw value {raw} does not fit {width} bytes")
    return raw.to_bytes(width, "big" if big_endian else "little", signed=signed)


def points(text):
    return [field for field in text.split(";")[:-1]]


class Database:
    def __init__(self, path):
        self.db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)

    def rows(self, sql, *args):
        return self.db.execute(sql, args).fetchall()

    def factors(self, table, key):
        row = self.rows(f"SELECT a, b, c, d, e, f FROM {table} WHERE P_Description = ? ORDER BY rowid", key)
        if not row:
            raise SystemExit(f"factor {key} missing in {table}")
        return row[0]


def axis_bytes(db, text, factor_key, what):
    factors = db.factors("Param_Factors", factor_key)
    return b"".join(number_bytes(to_raw(factors, v), 2, False, False, what) for v in points(text))


def member_bytes(db, key, data_type, ref):
    what = f"key {key}"
    if data_type in NUMBER_TYPES:
        value, fmt = db.rows("SELECT Val_Data, Val_Format FROM Val_Num WHERE Val_Ref = ? ORDER BY rowid", ref)[0]
        width, signed = NUMBER_TYPES[data_type]
        return number_bytes(to_raw(db.factors("Param_Factors", fmt), value), width, signed, False, what)
    if data_type == FIXED_STRING:
        length, text = db.rows("SELECT Val_Len_Max, Val_Data FROM Val_String WHERE Val_Ref = ? ORDER BY rowid", ref)[0]
        return text.encode("cp1252")[:length].ljust(length, b"\0")
    if data_type in (MAP, CURVE):
        n, x, y, z, fx, fy, fz = db.rows(
            "SELECT Val_Entries, Val_Data_Dim1, Val_Data_Dim2, Val_Data_Dim3, Val_Format_Dim1, Val_Format_Dim2,"
            " Val_Format_Dim3 FROM Val_Kl WHERE Val_Ref = ? ORDER BY rowid", ref)[0]
        head = n.to_bytes(2, "little")
        if data_type == MAP:
            head += len(points(y)).to_bytes(2, "little")
        data = head + axis_bytes(db, x, fx, what) + axis_bytes(db, y, fy, what)
        return data + axis_bytes(db, z, fz, what) if data_type == MAP else data
    return b""  # types without bytes in a block


def mor_blocks(db):
    descriptions = db.rows("SELECT P_Key, P_Subkey, P_DataType, P_DataRef FROM Param_Description ORDER BY P_Key")
    first_member = next((i for i, row in enumerate(descriptions) if row[1] != 0), len(descriptions))
    blocks = {}
    for key, _, data_type, ref in descriptions[:first_member]:
        members = [(key, data_type, ref)]
        if data_type == BLOCK:
            members = [(k, t, r) for k, s, t, r in descriptions if s == key and t != BLOCK]
        data = b"".join(member_bytes(db, *member) for member in members)
        if len(data) > MAX_BLOCK_BYTES:
            raise SystemExit(f"block {key} holds {len(data)} bytes, more than one answer carries")
        blocks[key] = data
    return blocks


def kelm_image(db):
    image = b""
    for key, data_type, ref in db.rows("SELECT P_Key, P_DataType, P_DataRef FROM Param_Description_KELM ORDER BY P_Key"):
        if data_type not in KELM_TYPES:
            continue
        value, fmt = db.rows("SELECT Val_Data, Val_Format FROM Val_Num_KELM WHERE Val_Ref = ? ORDER BY rowid", ref)[0]
        width, signed = KELM_TYPES[data_type]
        image += number_bytes(to_raw(db.factors("Param_Factors_KELM", fmt), value), width, signed, True, f"KELM key {key}")
    if len(image) > IMAGE_BYTES:
        raise SystemExit(f"the KELM image needs {len(image)} bytes")
    return image.ljust(IMAGE_BYTES, b"\0")


def hex_lines(data):
    return "".join(" ".join(f"{b:02X}" for b in data[i:i + 16]) + "\n" for i in range(0, len(data), 16))


def render(db):
    text = HEADER
    for key, data in mor_blocks(db).items():
        text += f"\nblock {key}\n" + hex_lines(data)
    return text + "\nimage\n" + hex_lines(kelm_image(db))


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and argv[3] != "--check"):
        raise SystemExit(__doc__)
    text = render(Database(argv[1]))
    if len(argv) == 4:
        with open(argv[2], encoding="ascii") as current:
            if current.read() != text:
                raise SystemExit(f"{argv[2]} is out of date: run {argv[0]} {argv[1]} {argv[2]}")
        return
    with open(argv[2], "w", encoding="ascii", newline="\n") as out:
        out.write(text)


if __name__ == "__main__":
    main(sys.argv)
