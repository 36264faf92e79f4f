#!/usr/bin/env python3
"""The album writer_tests wrote on a Slovak system (code page 1250), read
by its own charset: html5lib parses the index and the picture page, and
headless Chromium shows them, with the Slovak letters intact.

check_slovak.py CHROMIUM TEST_DIR   (CHROMIUM may be "-" for none)
"""
import os
import sys

import html5lib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_dom  # noqa: E402

TITLE = 'Letné fotky: čerešne, žeriav, ľalía'
COMMENT = 'Čierne more škola ťahúň'


def main(chromium, test_dir):
    album = os.path.join(test_dir, 'albums', 'slovak')
    problems = []
    for page, text in (('index.html', TITLE), ('image1.html', COMMENT)):
        path = os.path.join(album, page)
        with open(path, 'rb') as f:
            parser = html5lib.HTMLParser(namespaceHTMLElements=False)
            tree = parser.parse(f.read())
        if parser.documentEncoding != 'windows-1250':
            problems.append('%s: read as %s' % (page, parser.documentEncoding))
        if text not in ''.join(tree.itertext()):
            problems.append('%s: html5lib does not find %r' % (page, text))
        if chromium != '-':
            dom = html5lib.parse(check_dom.dump(chromium, path), namespaceHTMLElements=False)
            if text not in ''.join(dom.itertext()):
                problems.append('%s: Chromium does not show %r' % (page, text))
    return check_dom.report(problems)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
