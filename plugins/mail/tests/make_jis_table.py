#!/usr/bin/env python3
"""Writes Shift-JIS samples with their ISO-2022-JP form as Python's codecs
make it (half-width katakana taken to their full-width letters first, a
voiced or semi-voiced mark joined where a combined letter exists), with the
return to single bytes written as ESC ( J."""
import sys
import unicodedata

SAMPLES = [
    "漢字",
    "日本語",
    "abc漢字def",
    "メール送信: テスト 123",
    "（全角）［括弧］！",
    "ｱｲｳｴｵ",
    "ｶﾞｷﾞｸﾞｹﾞｺﾞ ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ ﾊﾞﾋﾞﾌﾞ ｳﾞ",
    "ｱﾞ ﾝﾟ ﾞ",
    "".join(chr(c) for c in range(0xFF61, 0xFFA0)),
    "表示 能力 ソ",
    "ｶﾀｶﾅ漢字ｶﾀｶﾅ end",
]

MARKS = {"\uff9e": "\u309b", "\uff9f": "\u309c"}


def full_width(text):
    out = []
    i = 0
    while i < len(text):
        ch = text[i]
        if "\uff61" <= ch <= "\uff9f":
            full = MARKS.get(ch) or unicodedata.normalize("NFKC", ch)
            nxt = text[i + 1] if i + 1 < len(text) else ""
            if ch not in MARKS and nxt in MARKS:
                joined = unicodedata.normalize("NFC", full + ("\u3099" if nxt == "\uff9e" else "\u309a"))
                if len(joined) == 1:
                    out.append(joined)
                    i += 2
                    continue
            out.append(full)
        else:
            out.append(ch)
        i += 1
    return "".join(out)


def c_bytes(data):
    return '"' + "".join("\\x%02x" % b for b in data) + '"'


def main(path):
    lines = ["// Made by make_jis_table.py.", "static const struct { const char* sjis; const char* jis; } kJisTable[] = {"]
    for s in SAMPLES:
        sjis = s.encode("cp932")
        jis = full_width(s).encode("iso2022_jp")
        jis = jis.replace(b"\x1b(B", b"\x1b(J")
        lines.append("    { %s, %s }," % (c_bytes(sjis), c_bytes(jis)))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
