#!/usr/bin/python3
"""Checks the compiled help file with a Linux reader (Debian's python3-chm).

- every context id the program passes to KemHelp (collected from the
  sources) has a map entry whose page is in the file and says something;
- every internal link and picture of every page resolves;
- the contents tree and the index open pages that exist;
- every text a page quotes as a control's label (<span class="ui">) is a
  text of the glossary.
The ids are written to --ids-out, one "id page" a line.
"""
import argparse
import html
import os
import posixpath
import re
import struct
import sys

import chm.chm as chmfile
import chm.chmlib as chmlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import help_ids  # noqa: E402

MIN_PAGE_BYTES = 500


class HelpFile:
    def __init__(self, path):
        self.file = chmfile.CHMFile()
        if not self.file.LoadCHM(path):
            raise SystemExit("cannot open %s" % path)
        self.names = []

        def each(handle, ui, context):
            self.names.append(ui.path.decode("utf-8"))
            return chmlib.CHM_ENUMERATOR_CONTINUE
        chmlib.chm_enumerate(self.file.file, chmlib.CHM_ENUMERATE_NORMAL, each, None)

    def read(self, name):
        result, ui = self.file.ResolveObject(name.encode("utf-8"))
        if result != chmlib.CHM_RESOLVE_SUCCESS:
            return None
        size, data = self.file.RetrieveObject(ui)
        return data if size == ui.length else None

    def exists(self, name):
        return self.read(name) is not None

    def context_map(self):
        """{context id: page name} from #IVB and #STRINGS."""
        ivb, strings = self.read("/#IVB"), self.read("/#STRINGS")
        if ivb is None or strings is None:
            return {}
        (size,) = struct.unpack_from("<I", ivb, 0)
        entries = {}
        for i in range(size // 8):
            topic, offset = struct.unpack_from("<II", ivb, 4 + 8 * i)
            end = strings.index(b"\0", offset)
            entries[topic] = strings[offset:end].decode("utf-8")
        return entries

    def pages(self):
        return [n for n in self.names if n.lower().endswith((".htm", ".html"))]


def page_path(base, link):
    """The file a link of page base leads to, or None for outside links."""
    link = html.unescape(link).split("#")[0]
    if not link or re.match(r"^[a-z][a-z0-9+.-]*:", link, re.I):
        return None
    if link.startswith("/"):
        return posixpath.normpath(link)
    return posixpath.normpath(posixpath.join(posixpath.dirname(base), link))


def sitemap_locals(text):
    return re.findall(r'<param\s+name="Local"\s+value="([^"]*)"', text, re.I)


def glossary_texts(path):
    texts = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if len(cells) > 1 and cells[0].isdigit():
                text = cells[1].replace("\\n", " ")
                texts.add(" ".join(text.split()))
                # on the screen "&&" shows as "&" and a single "&" marks the access key
                texts.add(" ".join(re.sub(r"&(&?)", r"\1", text).split()))
    return texts


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--chm", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--glossary", required=True)
    ap.add_argument("--ids-out", required=True)
    args = ap.parse_args()

    faults = []
    chm = HelpFile(args.chm)
    topics, unfollowed = help_ids.collect(args.source)
    for call in unfollowed:
        faults.append("KemHelp call whose topic is not a number or a topic name: " + call)
    if len(topics) < 40:
        faults.append("only %d context ids found in the sources" % len(topics))

    mapped = chm.context_map()
    lines = []
    for topic, sources in topics.items():
        page = mapped.get(topic)
        if page is None:
            faults.append("context id %d (%s) has no map entry" % (topic, ", ".join(sources)))
            continue
        data = chm.read(page if page.startswith("/") else "/" + page)
        if data is None:
            faults.append("context id %d maps to %s, which is not in the file" % (topic, page))
        elif len(data) < MIN_PAGE_BYTES:
            faults.append("context id %d maps to %s of only %d bytes" % (topic, page, len(data)))
        lines.append("%d %s" % (topic, page))
    os.makedirs(os.path.dirname(os.path.abspath(args.ids_out)), exist_ok=True)
    with open(args.ids_out + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(args.ids_out + ".tmp", args.ids_out)

    # Links, pictures and style sheets of every page.
    pages = chm.pages()
    if not pages:
        faults.append("the file holds no pages")
    labels = glossary_texts(args.glossary)
    for page in pages:
        text = chm.read(page).decode("utf-8", errors="replace")
        for attr, link in re.findall(r'\b(href|src)\s*=\s*"([^"]*)"', text, re.I):
            target = page_path(page, link)
            if target is not None and not chm.exists(target):
                faults.append("%s: %s=\"%s\" is not in the file" % (page, attr, link))
        if not re.search(r"<title>[^<]+</title>", text, re.I):
            faults.append("%s has no title" % page)
        for quoted in re.findall(r'<span class="ui">(.*?)</span>', text, re.S):
            label = " ".join(html.unescape(re.sub(r"<[^>]*>", "", quoted)).split())
            if label not in labels:
                faults.append("%s quotes \"%s\" as a label, which is no glossary text" % (page, label))

    # The contents tree and the index.
    system_names = {"contents": chm.file.topics, "index": chm.file.index}
    for what, name in system_names.items():
        if not name:
            faults.append("the file names no %s" % what)
            continue
        data = chm.read(name.decode("utf-8"))
        if data is None:
            faults.append("the %s %s is not in the file" % (what, name))
            continue
        entries = sitemap_locals(data.decode("utf-8", errors="replace"))
        if not entries:
            faults.append("the %s lists nothing" % what)
        for local in entries:
            target = page_path("/", local)
            if target is None or not chm.exists(target):
                faults.append("the %s opens %s, which is not in the file" % (what, local))
    home = chm.file.home.decode("utf-8") if chm.file.home else ""
    if not home or not chm.exists(home):
        faults.append("the default page %r is not in the file" % home)

    for fault in faults:
        print("FAULT:", fault)
    print("%d context ids, %d pages, %d faults" % (len(topics), len(pages), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
