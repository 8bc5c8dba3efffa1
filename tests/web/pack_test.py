#!/usr/bin/env python3
"""The browser's download carries every file the desktop install does.

    pack_test.py BUILD_DIR [--packed PACK_DIR]

Installs the build into a temporary prefix (cmake/install.cmake decides what that is), asks tools/web/pack what
it carries, and fails naming each installed file of share/fireline the web leaves out, and each one it renames
other than a sound to Ogg Vorbis. With --packed, the laid-out pack (build/web/pack) must hold every packed file.
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def installed_files(build):
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        share = os.path.join(prefix, "share", "fireline")
        return {os.path.relpath(os.path.join(b, f), share).replace(os.sep, "/")
                for b, _d, fs in os.walk(share) for f in fs}


def main():
    args = sys.argv[1:]
    packed_dir = None
    if "--packed" in args:
        i = args.index("--packed")
        packed_dir = args[i + 1]
        del args[i:i + 2]
    build = os.path.abspath(args[0])
    listing = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "web", "pack"), "--list",
                              os.path.join(build, "assets")], check=True, capture_output=True, text=True).stdout
    plan = [line.split() for line in listing.splitlines() if line.strip()]
    carried = {installed: (part, packed) for part, installed, packed in plan}
    problems = []
    installed = installed_files(build)
    for f in sorted(installed - carried.keys()):
        problems.append("the web leaves out " + f)
    for f, (_part, packed) in sorted(carried.items()):
        if packed != f and not (f.endswith(".wav") and packed == f[:-4] + ".ogg"):
            problems.append("the web renames %s to %s" % (f, packed))
    if packed_dir:
        for f, (part, packed) in sorted(carried.items()):
            if not os.path.isfile(os.path.join(packed_dir, part, "game", packed)):
                problems.append("the pack lacks %s/game/%s" % (part, packed))
    for p in problems:
        print("pack test: " + p)
    print("pack test: %d installed files, %d carried by the web, %d problems" % (len(installed), len(carried), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
