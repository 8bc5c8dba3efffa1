#!/usr/bin/env python3
"""Serves the sample banner feed on 127.0.0.1 only, so the menu's banners can be watched at work:

    make banner-feed                      # builds the pictures, then serves build/default/banner-feed on :8765
    make run ARGS="--banner-feed http://127.0.0.1:8765"

The feed folder holds, for each name stem, the text file and pictures _1.png to _3.png (the wide stem also a
plain _4.png that ends its chain); the query the game adds
to a picture address (?q=...) is ignored, as a plain web server would.
"""
import argparse
import functools
import http.server
import os
import sys


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--port", type=int, default=8765)
    ap.add_argument("--dir", required=True, help="the built feed folder")
    a = ap.parse_args()
    if not os.path.isdir(a.dir):
        sys.exit(f"serve.py: no feed folder at {a.dir} (build first)")
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=a.dir)
    with http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler) as httpd:
        base = f"http://127.0.0.1:{httpd.server_address[1]}"
        print(f"serving the sample banner feed at {base} (Ctrl+C stops)", flush=True)
        print(f"in another shell: make run ARGS=\"--banner-feed {base}\"", flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
