#!/usr/bin/env python3
"""The fixtures' album as a browser builds it: headless Chromium dumps the
DOM of the index page and of the first picture page, whose title and
comment were crafted to inject markup.

check_dom.py CHROMIUM TEST_DIR

The DOM may hold no script but the roll-over one, no event attribute but
the buttons' roll-over ones, and must hold the crafted texts as text.
"""
import os
import subprocess
import sys

import html5lib

BUTTON_EVENTS = {'onmouseover', 'onmouseout', 'onmousedown'}


def dump(chromium, page):
    run = subprocess.run([chromium, '--headless', '--no-sandbox', '--disable-gpu', '--dump-dom', 'file://' + page],
                         capture_output=True, text=True, timeout=120)
    return run.stdout


def main(chromium, test_dir):
    album = os.path.join(test_dir, 'albums', 'fixtures')
    problems = []
    wanted = {'index.html': ('Crafted <script>alert(1)</script>', 1),
              'image1.html': ('<script>alert(2)</script>" onerror="x</TD>', 1)}
    for page, (text, scripts) in wanted.items():
        dom = html5lib.parse(dump(chromium, os.path.join(album, page)), namespaceHTMLElements=False)
        found = [e for e in dom.iter('script')]
        if len(found) != scripts:
            problems.append('%s: %d script elements, %d expected' % (page, len(found), scripts))
        for element in dom.iter():
            for name in element.attrib:
                if name.lower().startswith('on') and (element.tag != 'a' or name.lower() not in BUTTON_EVENTS):
                    problems.append('%s: event attribute %s on <%s>' % (page, name, element.tag))
        if text not in ''.join(dom.itertext()):
            problems.append('%s: the crafted text %r is not shown as text' % (page, text))
    return report(problems)


def report(problems):
    """Prints the problems and their count; the exit status."""
    for p in problems:
        print(p)
    print('%d problems' % len(problems))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
