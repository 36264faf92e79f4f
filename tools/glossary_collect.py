#!/usr/bin/env python3
"""Collects glossary ids and their English texts from design documents.

Usage: glossary_collect.py [--tsv OUT] [--check TABLE] [--report] FILE.md...

--tsv writes id and text, one id a line; --check compares a table (header
line, then id TAB text ...) with what the documents quote; --report lists
ids quoted with different texts and ids used without a text.

Every id of the glossary ranges (10000-10221, 20000-20601, 30000-30005,
30100-30104, 30200-30237) is looked for; a text is taken from a double-quoted
string right after the id ('20071 "Cancel"', '| 20071 | "Cancel" |') or right
before it ('"View" 20173', '"AVI" (30213)', '"General" (glossary 20246').
Ids named with the word "glossary" but without a text are reported as used
without a text. The output is a starting point: review it by hand.
"""
import re
import sys
from collections import defaultdict

RANGES = [(10000, 10221), (20000, 20601), (30000, 30005), (30100, 30104),
          (30200, 30237)]
QUOTED = r'"((?:[^"\\]|\\[^"]|\\"(?=[^|;,)]*"))*?)"'
ID_RE = re.compile(r'(?<![\d.x#-])(\d{5})(?![\d-])')
AFTER = re.compile(r'\s*(?:\(\s*)?' + QUOTED)
BEFORE = re.compile(QUOTED + r'\s*(?:\(\s*)?(?:glossary\s+)?$')
# Table cells: '| 20267 | "Image title" |'. A quote that an id of its own
# follows ('| 10001 | "Media" (20319) |') belongs to that id instead.
AFTER_CELL = re.compile(r'\s*\|\s*' + QUOTED + r'(?!\s*\(?(?:glossary\s+)?\d{5})')
# '"Vertical" button (20586)', '"Background Color :" label (`CKemStatic`,
# glossary 20046)'
LABELLED = re.compile(QUOTED + r'\s+(?:push |check |image )?(?:button|radio|label|'
                      r'tab|item|check box)\s*\((?:[^()"]*?,\s*)?(?:glossary\s+)?$')
BEFORE_CELL = re.compile(r'(?<!\d{5} )' + QUOTED + r'\s*\|\s*$')
NAMED = re.compile(r'(glossary|message|text|title|caption|label|ids?)\W{0,3}'
                   r'(?:\d{5}\W{1,4}){0,6}$', re.I)


def in_range(n):
    return any(lo <= n <= hi for lo, hi in RANGES)


def scan(paths):
    texts = defaultdict(lambda: defaultdict(list))  # id -> text -> [where]
    named = defaultdict(list)                       # id -> [where]
    for path in paths:
        with open(path, encoding='utf-8') as f:
            for lineno, line in enumerate(f, 1):
                where = '%s:%d' % (path.rsplit('/', 1)[-1], lineno)
                for m in ID_RE.finditer(line):
                    n = int(m.group(1))
                    if not in_range(n):
                        continue
                    head = line[:m.start()]
                    hit = (AFTER.match(line, m.end()) or BEFORE.search(head)
                           or AFTER_CELL.match(line, m.end())
                           or BEFORE_CELL.search(head)
                           or LABELLED.search(head))
                    found = hit is not None
                    if hit:
                        texts[n][hit.group(1)].append(where)
                    if not found and NAMED.search(line[:m.start()][-80:]):
                        named[n].append(where)
    return texts, named


def main(argv):
    out = None
    check = None
    report = False
    paths = []
    it = iter(argv)
    for a in it:
        if a == '--tsv':
            out = next(it)
        elif a == '--check':
            check = next(it)
        elif a == '--report':
            report = True
        else:
            paths.append(a)
    texts, named = scan(paths)
    if out:
        with open(out, 'w', encoding='utf-8', newline='\n') as f:
            for n in sorted(texts):
                # the most quoted text first, then the longest
                best = sorted(texts[n].items(),
                              key=lambda kv: (-len(kv[1]), -len(kv[0])))
                f.write('%d\t%s\n' % (n, best[0][0]))
    if check:
        table = {}
        with open(check, encoding='utf-8') as f:
            for line in list(f)[1:]:
                cells = line.rstrip('\n').split('\t')
                table[int(cells[0])] = cells[1] if len(cells) > 1 else ''
        for n in sorted(texts):
            if n not in table:
                print('MISSING %d %r' % (n, list(texts[n])))
            elif table[n] not in texts[n]:
                print('DIFFERS %d %r, quoted %r' % (n, table[n], list(texts[n])))
        for n in sorted(set(table) - set(texts)):
            print('UNQUOTED %d %r' % (n, table[n]))
    if report:
        for n in sorted(texts):
            if len(texts[n]) > 1:
                print('CONFLICT %d' % n)
                for t, w in texts[n].items():
                    print('    %r  (%s)' % (t, ', '.join(w[:3])))
        for n in sorted(set(named) - set(texts)):
            print('NO TEXT %d  (%s)' % (n, ', '.join(named[n][:3])))
        print('ids with a text: %d' % len(texts), file=sys.stderr)


if __name__ == '__main__':
    main(sys.argv[1:])
