#!/usr/bin/env python3
"""Checks album pages from outside the program.

check_pages.py FILE_OR_FOLDER...

Every page must parse with html5lib without an error other than the one
about the legacy doctype, and tidy must find no error and no
broken structure (warnings about attributes HTML 3.2 lacks are allowed). For an album folder (one holding
index.html) every href and src of every page must name a file inside it.
"""
import os
import subprocess
import sys
import urllib.parse

import html5lib


def parse_errors(path):
    with open(path, 'rb') as f:
        data = f.read()
    parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=False)
    # The page's own META names its character set.
    tree = parser.parse(data)
    errors = [e for e in parser.errors if 'doctype' not in e[1]]
    return tree, errors


# Warnings that mean broken structure (an unclosed or stray element), not
# merely an attribute that HTML 3.2 lacks.
STRUCTURE = ('trimming empty <tr', 'trimming empty <td', 'missing </', 'discarding unexpected', 'inserting implicit')


def tidy_errors(path):
    run = subprocess.run(['tidy', '-e', '-q', path], capture_output=True, text=True, errors='replace')
    found = [line for line in run.stderr.splitlines() if any(s in line for s in STRUCTURE)]
    if run.returncode >= 2:
        found += [line for line in run.stderr.splitlines() if 'Error' in line] or [run.stderr]
    return found


def links(tree):
    for element in tree.iter():
        for name in ('href', 'src', 'background'):
            value = element.get(name)
            if value is not None:
                yield value


def check_page(path, album):
    problems = []
    tree, errors = parse_errors(path)
    problems += ['%s: html5lib %s %s' % (path, e[1], e[2]) for e in errors]
    problems += ['%s: tidy %s' % (path, e) for e in tidy_errors(path)]
    if album:
        root = os.path.realpath(album)
        for link in links(tree):
            target = os.path.realpath(os.path.join(os.path.dirname(path), urllib.parse.unquote(link)))
            if not target.startswith(root + os.sep) or not os.path.isfile(target):
                problems.append('%s: link %r does not name a file of the album' % (path, link))
    return problems


def main(args):
    problems = []
    pages = 0
    for arg in args:
        if os.path.isdir(arg):
            album = arg if os.path.isfile(os.path.join(arg, 'index.html')) else None
            for name in sorted(os.listdir(arg)):
                if name.lower().endswith('.html'):
                    pages += 1
                    problems += check_page(os.path.join(arg, name), album)
        else:
            pages += 1
            problems += check_page(arg, None)
    for p in problems:
        print(p)
    print('%d pages, %d problems' % (pages, len(problems)))
    return 1 if problems or not pages else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
