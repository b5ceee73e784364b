#!/usr/bin/env python3
"""Turns strings.tsv and fixed_texts.tsv into StringTableData.cpp and FixedTexts.h."""
import re
import sys

LINE = re.compile(r'^([^\t]+)\t"((?:[^"\\]|\\[rnt"\\])*)"$')
ESCAPES = {'r': '\r', 'n': '\n', 't': '\t', '"': '"', '\\': '\\'}
FIRST_LANGUAGE_ID = 10000
LANGUAGE_SLOTS = 4000


def fail(path, number, message):
    sys.exit(f'{path}:{number}: {message}')


def read_rows(path, key_pattern):
    rows = []
    seen = set()
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            match = LINE.match(line)
            if not match:
                fail(path, number, 'expected: key, tab, text in double quotes')
            key, raw = match.groups()
            if not re.fullmatch(key_pattern, key):
                fail(path, number, f'bad key {key!r}')
            if key in seen:
                fail(path, number, f'{key} appears twice')
            seen.add(key)
            text = re.sub(r'\\(.)', lambda m: ESCAPES[m.group(1)], raw)
            if not text:
                fail(path, number, f'{key} has an empty text')
            rows.append((key, text))
    return rows


def literal(text):
    out = []
    for byte in text.encode('utf-8'):
        ch = chr(byte)
        if ch in '"\\?':
            out.append('\\' + ch)
        elif 0x20 <= byte < 0x7F:
            out.append(ch)
        else:
            out.append(f'\\{byte:03o}')
    return '"' + ''.join(out) + '"'


def main():
    strings_path, fixed_path, out_dir = sys.argv[1:4]
    texts = sorted((int(k), t) for k, t in read_rows(strings_path, r'[1-9][0-9]{0,4}'))
    if texts and texts[-1][0] > 0xFFFF:
        sys.exit(f'{strings_path}: id {texts[-1][0]} is not a 16-bit number')
    fixed = read_rows(fixed_path, r'[A-Z][A-Za-z0-9]*')

    language = [None] * LANGUAGE_SLOTS
    for text_id, text in texts:
        if FIRST_LANGUAGE_ID <= text_id < FIRST_LANGUAGE_ID + LANGUAGE_SLOTS:
            language[text_id - FIRST_LANGUAGE_ID] = text

    with open(f'{out_dir}/StringTableData.cpp', 'w', encoding='ascii') as f:
        f.write('// Generated from strings.tsv by make_string_table.py; do not edit.\n')
        f.write('#include "StringTableData.h"\n\n')
        f.write('extern const StringTableEntry kStringTableEntries[] = {\n')
        for text_id, text in texts:
            f.write(f'    {{{text_id}, {literal(text)}}},\n')
        f.write('};\n\n')
        f.write(f'extern const std::size_t kStringTableSize = {len(texts)};\n\n')
        f.write('extern const char* const kLanguageTexts[kLanguageSlots] = {\n')
        for text in language:
            f.write(f'    {literal(text) if text is not None else "nullptr"},\n')
        f.write('};\n')

    with open(f'{out_dir}/FixedTexts.h', 'w', encoding='ascii') as f:
        f.write('#pragma once\n')
        f.write('// Generated from fixed_texts.tsv by make_string_table.py; do not edit.\n')
        f.write('// Texts shown before the text server exists.\n\n')
        for name, text in fixed:
            f.write(f'inline constexpr char k{name}[] = {literal(text)};\n')


if __name__ == '__main__':
    main()
