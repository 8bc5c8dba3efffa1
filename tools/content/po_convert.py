#!/usr/bin/env python3
"""Converts a language file of the old line format (content/Languages/local_<code>.txt, which no translator's
tool opens) into the PO catalogue the game reads, or adds its entries to an existing one.

    python3 tools/content/po_convert.py OLD.txt NEW.po [--language de --name Deutsch]

An entry of NEW.po keeps its text; an old entry it lacks is added at its end. The old format is read as the game
read it: a msgid line, a msgstr line, an ending line; lines after the ending line replace the text, and lines
after those are added to it, each after a line feed.
"""
import argparse
import os
import sys

import po


def read_old(path):
    """[(key, text)] in file order, read line by line as the old reader did."""
    with open(path, encoding="utf-8-sig") as f:
        lines = f.read().splitlines()
    order, table = [], {}
    K = N = P = None

    def put(key, value, adding):
        if adding and key in table:
            sys.exit(f"{path}: the key \"{key}\" is twice in the file")
        if key not in table:
            order.append(key)
        table[key] = value

    for L in lines:
        if L.startswith('msgid "'):
            K = N = L[7:-1] if L.endswith('"') else L[7:]
            continue
        R = None
        if L.startswith('msgstr "'):
            R = L[8:-1] if L.endswith('"') else L[8:]
        elif P is not None and N is not None:
            put(N, P, True)
            N = None
        elif K is None:
            pass
        elif P is not None:
            R = P + "\n" + L
            put(K, R, False)
        else:
            R = L
            put(K, R, False)
        P = R
    if P is not None and N is not None:
        put(N, P, True)
    return [(k, table[k]) for k in order]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--language", default="en")
    ap.add_argument("--name", default="English")
    a = ap.parse_args()
    header, entries = po.header_for(a.language, a.name), []
    if os.path.exists(a.new):
        header, entries = po.read(a.new)
    have = {e.msgid for e in entries}
    added = 0
    for key, text in read_old(a.old):
        if key not in have:
            entries.append(po.Entry(key, text))
            have.add(key)
            added += 1
    po.write(a.new, header, entries, f"Fireline: the interface texts ({po.header_field(header, 'X-Language-Name')})")
    print(f"{a.new}: {added} entries added, {len(entries)} in all")


if __name__ == "__main__":
    main()
