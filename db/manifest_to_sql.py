#!/usr/bin/env python3
"""Turns the demo manifest into the SQL rows of the parameter database.

usage: manifest_to_sql.py MANIFEST OUTPUT.sql
"""
import shlex
import sys

NUMERIC_SIZES = {1: 1, 2: 1, 3: 2, 4: 2, 5: 4, 6: 4, 16: 1, 17: 2, 18: 4}
TYPE_STRING, TYPE_MAP, TYPE_BIT, TYPE_CURVE, TYPE_BLOCK = 10, 12, 13, 14, 15
MOR_FIXED_NUMERIC_REFS = {330, 331}
MOR_FIXED_STRING_REFS = {2}

# Name text offsets (text 11600 + offset) of the generated keys of 1000 and above: the seven fields
# of a CAN message and the 29 keys of an error type, each set sharing its page's label texts.
CAN_FIELD_TEXT = 342
ERROR_FIELD_TEXT = 263

# Check box n of an error type: (offset of its mask parameter, bit).
ERROR_BOX_BITS = ([(4, b) for b in range(7)] + [(3, b) for b in range(7)] + [(6, b) for b in range(4)]
                  + [(4, 7), (4, 8), (3, 7), (3, 8)])


class ManifestError(Exception):
    pass


def sql_text(text):
    return "'" + text.replace("'", "''") + "'"


def point_count(points):
    return points.count(";")


class Family:
    def __init__(self, name):
        self.name = name
        self.units = []
        self.factors = []
        self.descriptions = {}  # key -> dict
        self.numbers = {}  # key -> numeric row (without ref)
        self.strings = {}
        self.curves = {}

    def add_description(self, key, parent, data_type, alias, options, size):
        if key in self.descriptions:
            raise ManifestError(f"{self.name}: key {key} given twice")
        text = int(options.get("text", key if key < 1000 else key - 800))
        self.descriptions[key] = dict(key=key, parent=parent, type=data_type, alias=alias, ref=0,
                                      text=text, bit=int(options.get("bit", 0)), size=size,
                                      fixed_ref=int(options["ref"]) if "ref" in options else None)


def split_options(fields):
    plain, options = [], {}
    for field in fields:
        if "=" in field and not field.startswith('"'):
            name, value = field.split("=", 1)
            options[name] = value
        else:
            plain.append(field)
    return plain, options


def add_number(family, key, parent, data_type, alias, fmt, decimals, minimum, maximum, value, options):
    if data_type not in NUMERIC_SIZES:
        raise ManifestError(f"key {key}: type {data_type} is not a number")
    family.add_description(key, parent, data_type, alias, options, NUMERIC_SIZES[data_type])
    family.numbers[key] = (float(value), float(minimum), float(maximum), int(fmt), int(decimals))


def add_can(family, block, first, alias, identifier, enabled, options):
    """The members are named by the texts of the CAN pages' field labels, the enable flag by its options."""
    family.add_description(block, 0, TYPE_BLOCK, alias, {}, 16)
    rows = [("Identifier", 6, 1, 0, 0, 536870911, identifier), ("BitMask", 6, 1, 0, 0, 4294967295, 536870911),
            ("Scaling", 4, 25, 4, 0, 6.5535, 0.0039), ("BlockLength", 1, 1, 0, 1, 64, 16),
            ("Offset", 1, 1, 0, 0, 63, 8), ("Raster", 4, 2, 0, 10, 5000, 100),
            ("MessageLength", 1, 1, 0, 1, 8, 8), ("Enabled", 1, 1, 0, 0, 1, enabled)]
    for offset, (name, data_type, fmt, decimals, minimum, maximum, value) in enumerate(rows):
        text = options if offset == len(rows) - 1 else {"text": CAN_FIELD_TEXT + offset}
        add_number(family, first + offset, block, data_type, alias + name, fmt, decimals, minimum, maximum,
                   value, text)


def error_field_text(n):
    return {"text": ERROR_FIELD_TEXT + n}


def add_error_types(family, first_block, first_key, count):
    for t in range(count):
        block, base = first_block + t, first_key + 50 * t
        family.add_description(block, 0, TYPE_BLOCK, f"ErrorType{t + 1:02d}", {}, 9)
        prefix = f"Error{t + 1:02d}"
        add_number(family, base + 0, block, 1, prefix + "ForwardFilter", 5, 1, 0, 25.5, 1.0 + (t % 5) * 0.5, error_field_text(0))
        add_number(family, base + 1, block, 1, prefix + "BackwardFilter", 5, 1, 0, 25.5, 2.0, error_field_text(1))
        add_number(family, base + 2, block, 1, prefix + "ProtectionFilter", 5, 1, 0, 25.5, 1.0, error_field_text(2))
        add_number(family, base + 3, block, 4, prefix + "ProtectionMask", 1, 0, 0, 511, 0x001 | (0x004 * (t % 3 == 0)),
                   error_field_text(3))
        add_number(family, base + 4, block, 4, prefix + "ReplaceMask", 1, 0, 0, 511, 0x011, error_field_text(4))
        add_number(family, base + 5, block, 1, prefix + "BackCount", 1, 0, 0, 255, 10, error_field_text(5))
        add_number(family, base + 6, block, 1, prefix + "Handling", 1, 0, 0, 15, 0x05, error_field_text(6))
        for n, (mask, bit) in enumerate(ERROR_BOX_BITS):
            family.add_description(base + 7 + n, base + mask, TYPE_BIT, f"{prefix}Box{n:02d}",
                                   {"bit": bit, **error_field_text(7 + n)}, 0)


def add_curve(family, key, parent, alias, n, formats, decimals, limits, lists, options):
    is_map = len(lists) == 3
    y_points = point_count(lists[1])
    expected = [n, n if not is_map else y_points] + ([n * y_points] if is_map else [])
    for axis, (points, count) in enumerate(zip(lists, expected)):
        if point_count(points) != count or not points.endswith(";"):
            raise ManifestError(f"key {key}: axis {axis} needs {count} points, has '{points}'")
    size = 4 + 2 * n + 2 * y_points + 2 * n * y_points if is_map else 2 + 4 * n
    family.add_description(key, parent, TYPE_MAP if is_map else TYPE_CURVE, alias, options, size)
    padded = lambda values, fill: list(values) + [fill] * (3 - len(values))
    family.curves[key] = dict(entries=n, dimensions=3 if is_map else 2, lists=padded(lists, ""),
                              formats=padded(formats, 0), decimals=padded(decimals, 0),
                              limits=list(limits) + [0.0] * (6 - len(limits)))


def parse(path):
    families = {"MOR": Family("MOR"), "KELM": Family("KELM")}
    mor = families["MOR"]
    with open(path, encoding="utf-8") as manifest:
        for number, line in enumerate(manifest, 1):
            if not line.strip() or line.lstrip().startswith(("#", "[")):
                continue
            try:
                fields, options = split_options(shlex.split(line, comments=True))
                kind, args = fields[0], fields[1:]
                if kind == "unit":
                    families[args[0]].units.append((int(args[1]), args[2]))
                elif kind == "factor":
                    families[args[0]].factors.append((int(args[1]), args[8], int(args[2]),
                                                      *map(float, args[3:9])))
                elif kind == "block":
                    mor.add_description(int(args[0]), 0, TYPE_BLOCK, args[1], options, 0)
                elif kind == "num":
                    add_number(mor, int(args[0]), int(args[1]), int(args[2]), args[3], *args[4:9], options)
                elif kind == "bit":
                    options["bit"] = args[2]
                    mor.add_description(int(args[0]), int(args[1]), TYPE_BIT, args[3], options, 0)
                elif kind == "str":
                    key, length = int(args[0]), int(args[4])
                    if len(args[5]) > length:
                        raise ManifestError(f"key {key}: text longer than {length}")
                    mor.add_description(key, int(args[1]), int(args[2]), args[3], options, length)
                    mor.strings[key] = (length, args[5])
                elif kind == "curve":
                    add_curve(mor, int(args[0]), int(args[1]), args[2], int(args[3]), list(map(int, args[4:6])),
                              list(map(int, args[6:8])), list(map(float, args[8:12])), args[12:14], options)
                elif kind == "map":
                    add_curve(mor, int(args[0]), int(args[1]), args[2], int(args[3]), list(map(int, args[4:7])),
                              list(map(int, args[7:10])), list(map(float, args[10:16])), args[16:19], options)
                elif kind == "reserve":
                    for key in range(int(args[0]), int(args[1]) + 1):
                        add_number(mor, key, 0, 1, f"Reserve{key}", 1, 0, 0, 255, 0, options)
                elif kind == "can":
                    add_can(mor, int(args[0]), int(args[1]), args[2], int(args[3]), int(args[4]), options)
                elif kind == "errors":
                    add_error_types(mor, *map(int, args[:3]))
                elif kind == "kelm":
                    kelm = families["KELM"]
                    key = int(args[0])
                    add_number(kelm, key, 0, int(args[1]), f"Kelm{key}", *args[2:7], {"ref": key})
                else:
                    raise ManifestError(f"unknown record '{kind}'")
            except (ManifestError, IndexError, ValueError) as error:
                raise SystemExit(f"{path}:{number}: {error}")
    return families


def give_references(family, rows, fixed):
    """Numbers the value rows of one table in key order, leaving the fixed references out."""
    next_ref = 1
    refs = {}
    for key in sorted(rows):
        description = family.descriptions[key]
        if description["fixed_ref"] is not None:
            refs[key] = description["fixed_ref"]
        else:
            while next_ref in fixed:
                next_ref += 1
            refs[key] = next_ref
            next_ref += 1
        description["ref"] = refs[key]
    return refs


def block_sizes(family):
    for description in family.descriptions.values():
        if description["type"] == TYPE_BLOCK:
            members = [d["size"] for d in family.descriptions.values() if d["parent"] == description["key"]]
            description["size"] = sum(members)


def emit(families, out):
    out.write("BEGIN TRANSACTION;\n")
    curve_rows, string_rows = [], []
    for name, suffix in (("MOR", ""), ("KELM", "_KELM")):
        family = families[name]
        block_sizes(family)
        unit_table = "Param_Unit_049" if name == "MOR" else "Param_Unit_KELM"
        for code, text in family.units:
            out.write(f"INSERT INTO {unit_table} VALUES ({code}, {sql_text(text)});\n")
        for key, label, unit, *coefficients in family.factors:
            values = ", ".join(repr(c) for c in coefficients)
            out.write(f"INSERT INTO Param_Factors{suffix} VALUES ({key}, {sql_text(label)}, {unit}, {values});\n")
        fixed = MOR_FIXED_NUMERIC_REFS if name == "MOR" else set()
        numeric_refs = give_references(family, family.numbers, fixed)
        for key, ref in sorted(numeric_refs.items(), key=lambda item: item[1]):
            value, minimum, maximum, fmt, decimals = family.numbers[key]
            out.write(f"INSERT INTO Val_Num{suffix} VALUES ({ref}, {value!r}, {minimum!r}, {maximum!r}, "
                      f"{fmt}, 0, {decimals});\n")
        for key, ref in give_references(family, family.curves, set()).items():
            curve_rows.append((ref, family.curves[key]))
        for key, ref in give_references(family, family.strings, MOR_FIXED_STRING_REFS).items():
            string_rows.append((ref, *family.strings[key]))
        for key in sorted(family.descriptions):
            d = family.descriptions[key]
            out.write(f"INSERT INTO Param_Description{suffix} VALUES ({key}, {d['parent']}, {sql_text(d['alias'])}, "
                      f"{d['type']}, {d['ref']}, {d['text']}, 1, {d['bit']}, 0, {min(d['size'], 255)});\n")
    for ref, curve in sorted(curve_rows, key=lambda row: row[0]):
        lists = ", ".join(sql_text(points) for points in curve["lists"])
        formats = ", ".join(map(str, curve["formats"]))
        limits = ", ".join(repr(limit) for limit in curve["limits"])
        decimals = ", ".join(map(str, curve["decimals"]))
        out.write(f"INSERT INTO Val_Kl VALUES ({ref}, {curve['entries']}, {curve['dimensions']}, {lists}, "
                  f"{formats}, {limits}, {decimals});\n")
    for ref, length, text in sorted(string_rows):
        out.write(f"INSERT INTO Val_String VALUES ({ref}, {length}, {sql_text(text)});\n")
    out.write("COMMIT;\n")


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    families = parse(sys.argv[1])
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        emit(families, out)


if __name__ == "__main__":
    main()
