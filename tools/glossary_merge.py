#!/usr/bin/env python3
"""Moves language files into the columns of the glossary table.

Usage: glossary_merge.py TABLE.tsv LANG.tsv ...

Each LANG file ("DEU.tsv", lines "ID<TAB>text") fills the column of its
language in TABLE, as the build would; a cell given both in the table and in
a language file is an error. TABLE is replaced through a temporary file in
its folder, and the merged language files are deleted afterwards, so that
the table stays the only source of its texts.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glossary_table  # noqa: E402


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    table, langs = argv[0], argv[1:]
    merged = glossary_table.build(table, langs)
    pad = glossary_table.PADDING
    lines = merged.split('\n')[:-1]
    text = ''.join(line[:len(line) - pad] + '\n' for line in lines)
    folder = os.path.dirname(os.path.abspath(table))
    fd, temp = tempfile.mkstemp(dir=folder, prefix='.glossary.', suffix='.tmp')
    try:
        with os.fdopen(fd, 'w', encoding='utf-8', newline='') as f:
            f.write(text)
        os.replace(temp, table)
    except BaseException:
        os.unlink(temp)
        raise
    for path in langs:
        os.unlink(path)
    print('glossary_merge: %d language file(s) merged into %s' % (len(langs), table))


if __name__ == '__main__':
    main(sys.argv[1:])
