"""The context ids the program passes to KemHelp, read from its sources.

A call's topic argument is followed through what it is made of: numbers,
constants (#define, initialised and assigned names), the return values of
the functions it calls, and, where it is a parameter of the function around
the call (a wrapper such as a dialog's help helper or a setter of a help
member), the arguments of every call of that function. Only names that say they
carry a topic (they hold "help" or "topic") are followed, so that the walk
stays within the help code; a call whose topic cannot be followed so is
reported by the test.
"""
import os
import re

SOURCE_GROUPS = ("app", "libs", "plugins", "editors", "shell", "platform", "include")
SKIPPED_DIRS = {"tests", "bench", "help"}
# Topic numbers lie in this range; smaller numbers in the same expressions
# are kinds, modes and flags.
TOPIC_RANGE = range(1000, 10000)
NOT_NAMES = {"if", "for", "while", "switch", "return", "sizeof", "case", "catch", "this",
             "nullptr", "NULL", "TRUE", "FALSE", "true", "false", "const", "static"}

TOPIC_NAME = re.compile(r"help|topic", re.I)
_IDENT = re.compile(r"[A-Za-z_]\w*")
_DEF = re.compile(r"\b([A-Za-z_]\w*)\s*\(([^;{}()]*(?:\([^;{}()]*\)[^;{}()]*)*)\)\s*(?:const\s*)?(?:override\s*)?(?::[^;{}]*)?\{")


def _strip_comments(text):
    def repl(m):
        s = m.group(0)
        return s if s.startswith(('"', "'")) else re.sub(r"[^\n]", " ", s)
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', repl, text, flags=re.S)


def _match_close(text, start, open_ch, close_ch):
    """Index just past the bracket that closes the one at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == open_ch:
            depth += 1
        elif text[i] == close_ch:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def _split_args(args):
    parts, depth, cur = [], 0, ""
    for ch in args:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur.strip())
    return parts


class Function:
    def __init__(self, src, name, params, body_start, body_end):
        self.src, self.name, self.body_start, self.body_end = src, name, body_start, body_end
        self.params = []
        for p in _split_args(params):
            p = p.split("=")[0].strip()
            names = _IDENT.findall(p)
            self.params.append(names[-1] if len(names) > 1 else None)

    @property
    def body(self):
        return self.src.text[self.body_start:self.body_end]


class Source:
    def __init__(self, path, text):
        self.path, self.text = path, text
        self.functions = []
        for m in _DEF.finditer(text):
            if m.group(1) in NOT_NAMES:
                continue
            brace = m.end() - 1
            self.functions.append(Function(self, m.group(1), m.group(2), brace, _match_close(text, brace, "{", "}")))

    def enclosing(self, pos):
        inner = None
        for f in self.functions:
            if f.body_start < pos < f.body_end and (inner is None or f.body_start > inner.body_start):
                inner = f
        return inner


class Collector:
    def __init__(self, root):
        self.sources = []
        for group in SOURCE_GROUPS:
            for dirpath, dirnames, filenames in os.walk(os.path.join(root, group)):
                dirnames[:] = [d for d in dirnames if d not in SKIPPED_DIRS]
                for name in filenames:
                    if name.endswith((".cpp", ".h")):
                        path = os.path.join(dirpath, name)
                        with open(path, encoding="utf-8", errors="replace") as f:
                            self.sources.append(Source(os.path.relpath(path, root), _strip_comments(f.read())))
        self.by_name = {}
        for s in self.sources:
            for f in s.functions:
                self.by_name.setdefault(f.name, []).append(f)
        self.seen = {}

    def _calls(self, name):
        """(source, position, argument list) of every call of a function."""
        pattern = re.compile(r"\b%s\s*\(" % re.escape(name))
        for s in self.sources:
            for m in pattern.finditer(s.text):
                end = _match_close(s.text, m.end() - 1, "(", ")")
                after = s.text[end:end + 40].lstrip()
                if after.startswith(("{", "const", "override", ":")) and not after.startswith("::"):
                    continue  # a definition, not a call
                args = s.text[m.end():end - 1]
                if re.search(r"\b(?:HWND|DWORD|UINT|CWnd\s*\*)\s*\w*\s*(?:,|$)", args):
                    continue  # a declaration
                yield s, m.start(), _split_args(args)

    def expr(self, text, src, func, depth=0):
        ids = set()
        if depth > 8:
            return ids
        token_re = re.compile(r"\d+|[A-Za-z_]\w*")
        i = 0
        while True:
            m = token_re.search(text, i)
            if not m:
                break
            i = m.end()
            token = m.group(0)
            if token[0].isdigit():
                if int(token) in TOPIC_RANGE:
                    ids.add(int(token))
                continue
            before = text[:m.start()].rstrip()
            member_of_other = before.endswith(".") or before.endswith("->")
            if not TOPIC_NAME.search(token):
                if text[i:].lstrip().startswith("("):
                    i = _match_close(text, text.index("(", i), "(", ")")
                continue
            if text[i:].lstrip().startswith("("):
                # a call: what the function returns, its arguments aside
                i = _match_close(text, text.index("(", i), "(", ")")
                ids |= self.function_returns(token, depth + 1)
            elif token not in NOT_NAMES and not member_of_other:
                ids |= self.name(token, src, func, depth + 1)
        return ids

    def function_returns(self, name, depth):
        key = ("f", name)
        if key in self.seen:
            return self.seen[key]
        self.seen[key] = ids = set()
        for f in self.by_name.get(name, []):
            for m in re.finditer(r"\breturn\b([^;]*);", f.body):
                ids |= self.expr(m.group(1), f.src, f, depth)
        return ids

    def parameter(self, func, index, depth):
        key = ("p", func.name, index)
        if key in self.seen:
            return self.seen[key]
        self.seen[key] = ids = set()
        for s, pos, args in self._calls(func.name):
            if index < len(args):
                ids |= self.expr(args[index], s, s.enclosing(pos), depth)
        return ids

    def name(self, name, src, func, depth):
        if func is not None and name in func.params:
            return self.parameter(func, func.params.index(name), depth)
        key = ("n", name)
        if key in self.seen:
            return self.seen[key]
        self.seen[key] = ids = set()
        word = re.escape(name)
        # Constants and members get numbers, other names or a choice of
        # them; a name computed from anything else is not a topic.
        simple = re.compile(r"^[\w\s?:]*$")
        for s in self.sources:
            if name not in s.text:
                continue
            for m in re.finditer(r"#define\s+%s\s+(\d+)" % word, s.text):
                ids.add(int(m.group(1))) if int(m.group(1)) in TOPIC_RANGE else None
            for m in re.finditer(r"\b%s\s*=(?!=)\s*([^;,{}]*)" % word, s.text):
                if s.text[m.start() - 1:m.start()] in ("!", "<", ">", "=") or not simple.match(m.group(1)):
                    continue
                ids |= self.expr(m.group(1), s, s.enclosing(m.start()), depth)
            for m in re.finditer(r"\b%s\s*\(\s*(\d+)\s*\)" % word, s.text):
                ids.add(int(m.group(1))) if int(m.group(1)) in TOPIC_RANGE else None
        return ids

    def topics(self):
        """{context id: sorted list of the sources whose calls reach it}."""
        found = {}
        self.unfollowed = []
        for s, pos, args in list(self._calls("KemHelp")):
            if len(args) != 2:
                continue
            ids = self.expr(args[1], s, s.enclosing(pos))
            if not ids:
                self.unfollowed.append("%s:%d: %s" % (s.path, s.text.count("\n", 0, pos) + 1, args[1]))
            for i in ids:
                found.setdefault(i, set()).add(s.path)
        return {i: sorted(paths) for i, paths in sorted(found.items())}


def collect(root):
    """(the topics as Collector.topics gives them, the calls not followed)."""
    c = Collector(root)
    topics = c.topics()
    return topics, c.unfollowed


if __name__ == "__main__":
    import sys
    topics, unfollowed = collect(sys.argv[1] if len(sys.argv) > 1 else ".")
    for topic, paths in topics.items():
        print(topic, " ".join(paths))
    for call in unfollowed:
        print("not followed:", call)
