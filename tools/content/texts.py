#!/usr/bin/env python3
"""Every text the game shows, and the language files brought up to date with them.

    python3 tools/content/texts.py          # adds what content/Languages/local_en.po lacks, lists what others lack
    python3 tools/content/texts.py --list   # prints the texts, one a line, with where each comes from

The texts come from the scenes and templates (Text components, localized labels' keys, the tool buttons' labels),
the first-use guides (content/guides/*.json), the gun table (content/guns.json: names and menu texts) and the
code (the string literals it hands to TextManager::GetText and TextManager::Fill). The English file gets each new
text as its own translation; another language gets it untranslated (shown in English until a translator fills it).
The game's own test (tests/game/i18n_test.cpp) fails on any text shown that a language file does not hold.
"""
import glob
import json
import os
import re
import sys

import guns
import po

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CONTENT = os.path.join(ROOT, "content")
LANGUAGES = os.path.join(CONTENT, "Languages")


def words(t):
    # As the game's test counts them: any letter, or anything beyond ASCII (a separator a language may change).
    return any(ch.isalpha() or ord(ch) > 0x7F for ch in t)


def content_texts():
    """{key: (English text, where)} of every text the content shows. A label's key is its tx_LOC's STRING (a text
    shown across lines is looked up by its one-line form); any other text is its own key."""
    found = {}

    def add(key, where, text=None):
        if key and words(key):
            found.setdefault(key, (key if text is None else text, where))

    def walk(o, where):
        if not isinstance(o, dict):
            return
        comps = o.get("components", [])
        shown = next((c.get("text", "") for c in comps if c.get("type") == "Text"), None)
        for c in comps:
            kind = c.get("type")
            if kind == "tx_LOC":
                add(c.get("STRING", ""), where, shown or c.get("STRING", ""))
            elif kind == "Text" and not any(k.get("type") == "tx_LOC" for k in comps):
                add(c.get("text", ""), where)
            elif kind == "gun_tool_buttons":
                for label in c.get("labels", []):
                    add(label, where)
                    add(label.lower(), where + " (in a caption)")
        for ch in o.get("children", []):
            walk(ch, where)

    # The runtime's own sample scene is no part of the game.
    for f in sorted([os.path.join(CONTENT, "scenes", n + ".json") for n in ("loading", "main")] +
                    glob.glob(os.path.join(CONTENT, "templates", "**", "*.json"), recursive=True)):
        with open(f, encoding="utf-8") as fh:
            doc = json.load(fh)
        where = os.path.relpath(f, CONTENT)
        walk(doc, where)
        for o in doc.get("objects", []) if isinstance(doc, dict) else []:
            walk(o, where)
    for f in sorted(glob.glob(os.path.join(CONTENT, "guides", "*.json"))):
        with open(f, encoding="utf-8") as fh:
            guide = json.load(fh)
        where = os.path.relpath(f, CONTENT)
        for step in guide.get("steps", []):
            add(step.get("say", ""), where)
            add(step.get("name", ""), where)
            add(step.get("toggle_say", ""), where)
            verb = step.get("verb", "tap")
            add(verb + " it", where)
            # With a mouse the caption says click for a tap.
            if verb == "tap":
                add("click it", where)
    # The code looks these up as they stand, line feeds and all.
    for g in guns.rows():
        add(g["name"], "guns.json")
        add(g["menu"]["short_name"], "guns.json")
        add(g["menu"]["text"], "guns.json")
    # The names of the keys and controller buttons the game shows where no layout names them
    # (platform/input/key_names.cpp); single characters and function keys are no words.
    names = os.path.join(ROOT, "src", "platform", "input", "key_names.cpp")
    with open(names, encoding="utf-8") as fh:
        for label in re.findall(r'\{"[a-z0-9_]+", "([^"]+)"\}', fh.read()):
            if len(label) > 2 and not re.fullmatch(r"F[0-9]+", label):
                add(label, "key_names.cpp")
    return found


def unescape(m):
    e = m.group(1)
    return chr(int(e[1:], 16)) if e[0] == "u" and len(e) == 5 else {"n": "\n", "t": "\t"}.get(e, e)


def code_texts():
    found = {}
    call = re.compile(r'\b(?:GetText|Fill|tr)\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)')
    for f in sorted(glob.glob(os.path.join(ROOT, "src", "**", "*.cpp"), recursive=True)):
        with open(f, encoding="utf-8") as fh:
            src = fh.read()
        for m in call.finditer(src):
            parts = re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1))
            t = re.sub(r"\\(u[0-9a-fA-F]{4}|.)", unescape, "".join(parts))
            if words(t):
                found.setdefault(t, (t, os.path.relpath(f, ROOT)))
    return found


def all_texts():
    texts = content_texts()
    for key, v in code_texts().items():
        texts.setdefault(key, v)
    return texts


def main():
    texts = all_texts()
    if "--list" in sys.argv:
        for key, (_, where) in texts.items():
            print(f"{where}\t{json.dumps(key, ensure_ascii=False)}")
        return
    # Every English entry belongs in every language, the code's own lookups with places included.
    _, english_entries = po.read(os.path.join(LANGUAGES, "local_en.po"))
    for e in english_entries:
        texts.setdefault(e.msgid, (e.msgstr, "local_en.po"))
    for path in sorted(glob.glob(os.path.join(LANGUAGES, "*.po"))):
        header, entries = po.read(path)
        english = po.header_field(header, "Language") == "en"
        have = {e.msgid for e in entries}
        new = [key for key in texts if key not in have]
        for key in new:
            text, where = texts[key]
            entries.append(po.Entry(key, text if english else "", [f"#: {where}"]))
        if new:
            po.write(path, header, entries,
                     f"Fireline: the interface texts ({po.header_field(header, 'X-Language-Name')})")
        untranslated = [e.msgid for e in entries if not e.msgstr]
        print(f"{os.path.relpath(path, ROOT)}: {len(new)} added, {len(untranslated)} untranslated")
        for t in untranslated:
            print(f"  {json.dumps(t, ensure_ascii=False)}")


if __name__ == "__main__":
    main()
