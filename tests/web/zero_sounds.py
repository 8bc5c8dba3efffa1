#!/usr/bin/env python3
"""A copy of the site with every sound's bytes zeroed, for showing that the smoke test hears the reports:
`node tests/web/smoke.mjs OUT` must fail on it ("the reports are heard").

    zero_sounds.py SITE OUT
"""
import json
import os
import re
import shutil
import sys


def main():
    site, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    shutil.copytree(site, out)
    zeroed = 0
    for loader in sorted(f for f in os.listdir(out) if re.fullmatch(r"fireline-\w+\.js", f)):
        meta = json.loads(re.search(r'loadPackage\((\{"files".*?\})\)', open(os.path.join(out, loader)).read()).group(1))
        data = bytearray(open(os.path.join(out, loader[:-3] + ".data"), "rb").read())
        for f in meta["files"]:
            if f["filename"].endswith((".ogg", ".wav")):
                data[f["start"]:f["end"]] = bytes(f["end"] - f["start"])
                zeroed += 1
        open(os.path.join(out, loader[:-3] + ".data"), "wb").write(data)
    print("zero sounds: %d sounds zeroed in %s" % (zeroed, out))


if __name__ == "__main__":
    main()
