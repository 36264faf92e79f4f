#!/usr/bin/env python3
"""Builds the glossary table resource from its readable source.

Usage: glossary_table.py SOURCE.tsv OUTPUT [LANG.tsv ...]

SOURCE is UTF-8 text, one line per glossary id: the header "ID" followed by
the language names, then lines of the id and its text in each language,
separated by TAB. Cells are taken literally (escapes such as \\n stay as they
are; the library resolves them). Each LANG file, named after a language of
the header ("DEU.tsv"), holds lines "ID<TAB>text" that fill that language's
column; a cell may be given only once. OUTPUT is the same table as UTF-16
little-endian with a byte-order mark and LF line ends, every line followed
by four empty padding cells, as the library reads it.
"""
import os
import sys

PADDING = 4


def fail(msg):
    sys.exit('glossary_table: ' + msg)


def read_lang(path, column, rows, src_rows):
    with open(path, encoding='utf-8', newline='') as f:
        text = f.read().lstrip('\ufeff')
    for no, line in enumerate(text.split('\n'), 1):
        if not line:
            continue
        ident, sep, cell = line.partition('\t')
        if not sep or not ident.isdigit() or '\t' in cell or '\r' in cell:
            fail('%s:%d: not "ID<TAB>text"' % (path, no))
        n = int(ident)
        if n not in rows:
            fail('%s:%d: id %d is not in the table' % (path, no, n))
        cells = rows[n]
        if cells[column]:
            fail('%s:%d: id %d has a text in this column already (%s)'
                 % (path, no, n, src_rows[n]))
        cells[column] = cell


def build(src, langs):
    with open(src, encoding='utf-8', newline='') as f:
        text = f.read()
    if text.startswith('\ufeff'):
        text = text[1:]
    lines = text.split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    if not lines:
        fail('%s is empty' % src)
    header = lines[0].split('\t')
    if header[0] != 'ID' or len(header) < 2:
        fail('%s: the header must be "ID" and the language names' % src)
    seen = {}
    rows = {}
    for no, line in enumerate(lines[1:], 2):
        if '\r' in line:
            fail('%s:%d: carriage return in a line' % (src, no))
        cells = line.split('\t')
        if not cells[0].isdigit() or not 0 < int(cells[0]) < 0x10000:
            fail('%s:%d: bad id %r' % (src, no, cells[0]))
        if len(cells) > len(header):
            fail('%s:%d: more cells than languages' % (src, no))
        n = int(cells[0])
        if n in seen:
            fail('%s:%d: id %d again (first on line %d)' % (src, no, n, seen[n]))
        seen[n] = '%s:%d' % (src, no)
        rows[n] = cells + [''] * (len(header) - len(cells))
    for path in langs:
        name = os.path.basename(path).rsplit('.', 1)[0]
        if name not in header[1:]:
            fail('%s: %s is not a language of the table' % (path, name))
        read_lang(path, header.index(name), rows, seen)
    out = [lines[0]] + ['\t'.join(rows[n]) for n in sorted(rows)]
    return ''.join(line + '\t' * PADDING + '\n' for line in out)


def main(argv):
    if len(argv) < 2:
        fail('usage: glossary_table.py SOURCE.tsv OUTPUT [LANG.tsv ...]')
    data = build(argv[0], argv[2:])
    blob = '\ufeff'.encode('utf-16-le') + data.encode('utf-16-le')
    try:
        with open(argv[1], 'rb') as f:
            if f.read() == blob:
                return
    except OSError:
        pass
    with open(argv[1], 'wb') as f:
        f.write(blob)


if __name__ == '__main__':
    main(sys.argv[1:])
