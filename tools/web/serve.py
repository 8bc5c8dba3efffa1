#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 (gzip where the browser takes it).

    serve.py DIR [--port N] [--test]

--port 0 (the default) takes any free port.
--test adds the smoke test's answers: /_test/ok (200), /_test/missing (404), /_test/stall (headers, then
nothing for 30 s), and /_test/busy for POST and DELETE (503 with Retry-After: 9, a JSON body that echoes the
method, the X-Board-Token header and the body sent). The address goes to standard output as its first line.
"""
import argparse
import gzip
import json
import http.server
import os
import socketserver
import sys
import time

COMPRESSIBLE = (".html", ".js", ".wasm", ".data", ".json", ".webmanifest")


class Handler(http.server.SimpleHTTPRequestHandler):
    test_routes = False
    cache = {}

    def log_message(self, fmt, *args):
        pass

    def end_headers(self):
        # A file asked for with its version (?v=) never changes: the browser keeps it, and the service worker's
        # copy comes from there. Anything else is asked again.
        versioned = "v=" in self.path.partition("?")[2]
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if versioned else "no-cache")
        super().end_headers()

    def do_GET(self):
        if self.test_routes and self.path.startswith("/_test/"):
            return self.test_answer(self.path[len("/_test/"):])
        path = self.translate_path(self.path.split("?")[0])
        if os.path.isfile(path) and path.endswith(COMPRESSIBLE) and "gzip" in self.headers.get("Accept-Encoding", ""):
            return self.send_gzip(path)
        return super().do_GET()

    def do_POST(self):
        if self.test_routes and self.path == "/_test/busy":
            return self.busy()
        self.send_error(405)

    def do_DELETE(self):
        self.do_POST()

    def busy(self):
        length = min(int(self.headers.get("Content-Length") or 0), 1 << 16)
        sent = self.rfile.read(length).decode("utf-8", "replace")
        body = json.dumps({"error": "busy", "method": self.command, "token": self.headers.get("X-Board-Token", ""),
                           "sent": sent}).encode()
        self.send_response(503)
        self.send_header("Retry-After", "9")
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_gzip(self, path):
        stamp = os.path.getmtime(path)
        hit = self.cache.get(path)
        if not hit or hit[0] != stamp:
            with open(path, "rb") as f:
                hit = (stamp, gzip.compress(f.read(), 6))
            self.cache[path] = hit
        body = hit[1]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def test_answer(self, name):
        if name == "ok":
            body = b"fireline ok\n"
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif name == "stall":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.flush()
            time.sleep(30)
        else:
            self.send_error(404)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--test", action="store_true")
    a = ap.parse_args()
    os.chdir(a.dir)
    Handler.test_routes = a.test
    Handler.extensions_map = dict(Handler.extensions_map, **{".wasm": "application/wasm", ".data": "application/octet-stream",
                                                              ".webmanifest": "application/manifest+json"})
    with Server(("127.0.0.1", a.port), Handler) as httpd:
        print("http://127.0.0.1:%d/fireline.html" % httpd.server_address[1], flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
