"""Reads and writes the game's language files (gettext PO catalogues, content/Languages/local_<code>.po).

Only what the game's files use: a header, translator comments, msgid/msgstr with continued strings. A text is
written one PO string per line of it, so a translator's tool shows its line breaks as they are on screen.
"""
import re

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\"}


def unquote(s, where):
    s = s.strip()
    if len(s) < 2 or s[0] != '"' or s[-1] != '"':
        raise ValueError(f"{where}: a text must stand in double quotes")
    out, i, body = [], 0, s[1:-1]
    while i < len(body):
        c = body[i]
        if c == "\\":
            if i + 1 >= len(body) or body[i + 1] not in ESCAPES:
                raise ValueError(f"{where}: bad escape in {s}")
            out.append(ESCAPES[body[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def quote(t):
    return '"' + t.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\n", "\\n") + '"'


class Entry:
    def __init__(self, msgid, msgstr, comments=None):
        self.msgid, self.msgstr, self.comments = msgid, msgstr, list(comments or [])


def read(path):
    """(header text, [Entry]) of a PO file."""
    entries, comments, cur, key = [], [], None, None
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            where = f"{path}:{n}"
            if not line:
                key = None
                continue
            if line.startswith("#"):
                comments.append(line)
                continue
            if line.startswith('"'):
                if cur is None or key is None:
                    raise ValueError(f"{where}: a continued text with no keyword before it")
                setattr(cur, key, getattr(cur, key) + unquote(line, where))
                continue
            word, _, rest = line.partition(" ")
            if word == "msgid":
                cur = Entry(unquote(rest, where), None, comments)
                comments = []
                entries.append(cur)
                key = "msgid"
            elif word == "msgstr":
                cur.msgstr = unquote(rest, where)
                key = "msgstr"
            else:
                raise ValueError(f"{where}: unknown keyword {word}")
    header = ""
    if entries and entries[0].msgid == "":
        header = entries.pop(0).msgstr
    return header, entries


def strings(keyword, t):
    """The keyword and its text, broken after each line feed into continued strings."""
    parts = re.findall(r"[^\n]*\n|[^\n]+", t)
    if len(parts) <= 1:
        return [f"{keyword} {quote(t)}"]
    return [f'{keyword} ""'] + [quote(p) for p in parts]


def header_for(language, name):
    return ("Project-Id-Version: Fireline\n"
            "PO-Revision-Date: 2027-01-03 18:00+0000\n"
            "Last-Translator: Fireline developers\n"
            "Language-Team: Fireline developers\n"
            f"Language: {language}\n"
            "MIME-Version: 1.0\n"
            "Content-Type: text/plain; charset=UTF-8\n"
            "Content-Transfer-Encoding: 8bit\n"
            "Plural-Forms: nplurals=2; plural=(n != 1);\n"
            f"X-Language-Name: {name}\n")


def write(path, header, entries, title):
    lines = [f"# {title}", 'msgid ""'] + strings("msgstr", header) + [""]
    for e in entries:
        lines += e.comments
        lines += strings("msgid", e.msgid)
        lines += strings("msgstr", e.msgstr)
        lines.append("")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def header_field(header, name):
    for line in header.split("\n"):
        k, _, v = line.partition(":")
        if k.strip() == name:
            return v.strip()
    return None
