#!/usr/bin/env python3
"""Checks the translations of the glossary table.

Usage: glossary_check.py TABLE.tsv [LANG.tsv ...]

Every translated cell of TABLE (and of each LANG file, named after its
language, lines "ID<TAB>text") must
- belong to an id that has an English text,
- keep the printf placeholders of the English text in the same order, and
  its numbered placeholders (%1) and escapes (\\n, \\r, \\\\) the same number
  of times each,
- carry no lone "&" (an accelerator marker) unless the English text does,
- convert to the language's ANSI code page without loss.
Exits nonzero and lists every fault when one is found.
"""
import collections
import os
import re
import sys

CODE_PAGES = {
    'ENU': 'cp1252', 'JPN': 'cp932', 'DEU': 'cp1252', 'FRA': 'cp1252',
    'ITA': 'cp1252', 'ESP': 'cp1252', 'CHT': 'cp950', 'CHS': 'cp936',
    'KOR': 'cp949', 'SKY': 'cp1250',
}

PRINTF = re.compile(r'%[-+ #0]*[0-9]*(?:\.[0-9]+)?(?:hh|h|ll|l|I64|I32|I)?[diouxXeEfgGcsSp]')
NUMBERED = re.compile(r'%[1-9][0-9]*(?:![^!]*!)?')
ESCAPE = re.compile(r'\\.')
LONE_AMP = re.compile(r'(?<!&)&(?!&)')


def read_table(path):
    with open(path, encoding='utf-8', newline='') as f:
        lines = f.read().lstrip('\ufeff').split('\n')
    header = lines[0].split('\t')
    rows = {}
    for line in lines[1:]:
        if line:
            cells = line.split('\t')
            rows[int(cells[0])] = cells
    return header, rows


def read_lang(path):
    cells = {}
    with open(path, encoding='utf-8', newline='') as f:
        for no, line in enumerate(f.read().lstrip('\ufeff').split('\n'), 1):
            if not line:
                continue
            ident, sep, text = line.partition('\t')
            if not sep or not ident.isdigit() or '\t' in text or '\r' in text:
                yield no, None, line
            else:
                yield no, int(ident), text


def marks(text):
    # Printf placeholders keep their order; "%%" is a literal percent sign.
    plain = text.replace('%%', '')
    printf = PRINTF.findall(plain)
    numbered = collections.Counter(NUMBERED.findall(PRINTF.sub('', plain)))
    escapes = collections.Counter(ESCAPE.findall(text))
    return printf, numbered, escapes


def check_cell(lang, ident, text, english, faults, where):
    if english is None or english == '':
        faults.append('%s: %s %d has no English text' % (where, lang, ident))
        return
    if text == '':
        return
    if text != text.strip(' ') and english == english.strip(' '):
        faults.append('%s: %s %d has blanks at its ends' % (where, lang, ident))
    want, got = marks(english), marks(text)
    if want[0] != got[0]:
        faults.append('%s: %s %d placeholders %s, English has %s'
                      % (where, lang, ident, got[0], want[0]))
    if want[1] != got[1]:
        faults.append('%s: %s %d numbered placeholders %s, English has %s'
                      % (where, lang, ident, dict(got[1]), dict(want[1])))
    if want[2] != got[2]:
        faults.append('%s: %s %d escapes %s, English has %s'
                      % (where, lang, ident, dict(got[2]), dict(want[2])))
    if LONE_AMP.search(text.replace('&&', '')) and not LONE_AMP.search(english.replace('&&', '')):
        faults.append('%s: %s %d has an accelerator marker "&" the English lacks'
                      % (where, lang, ident))
    try:
        text.encode(CODE_PAGES[lang])
    except UnicodeEncodeError as e:
        faults.append('%s: %s %d: %r is not in code page %s'
                      % (where, lang, ident, text[e.start:e.end], CODE_PAGES[lang]))


def main(args):
    if not args:
        sys.exit(__doc__)
    header, rows = read_table(args[0])
    english = {i: cells[1] if len(cells) > 1 else '' for i, cells in rows.items()}
    faults = []
    counts = collections.Counter()
    for ident, cells in sorted(rows.items()):
        for col, lang in enumerate(header[2:], 2):
            if lang not in CODE_PAGES:
                continue
            if col < len(cells) and cells[col]:
                check_cell(lang, ident, cells[col], english.get(ident), faults, args[0])
                counts[lang] += 1
    for path in args[1:]:
        lang = os.path.splitext(os.path.basename(path))[0]
        if lang not in CODE_PAGES:
            faults.append('%s: unknown language %s' % (path, lang))
            continue
        seen = set()
        for no, ident, text in read_lang(path):
            where = '%s:%d' % (path, no)
            if ident is None:
                faults.append('%s: not "ID<TAB>text"' % where)
                continue
            if ident in seen:
                faults.append('%s: %d again' % (where, ident))
            seen.add(ident)
            check_cell(lang, ident, text, english.get(ident), faults, where)
            counts[lang] += 1
    for fault in faults:
        print(fault)
    print('glossary_check: %s; %d fault(s)'
          % (', '.join('%s %d' % kv for kv in sorted(counts.items())) or 'no translations', len(faults)))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
