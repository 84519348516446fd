#!/usr/bin/env python3
"""Serves the browser build (the page, its script, wasm and fonts, the manifest, the icons and
the service worker) on 127.0.0.1.

Usage: serve.py SITE_DIR PORT. Only the site's files are served, never the rest of the folder,
and never from an HTTP cache, so a rebuild shows at the next start (the service worker keeps its
own copy and takes a new build at the start after).
"""
import http.server
import os
import sys

PAGE = ("index.html", "text/html; charset=utf-8")
FILES = {
    "/": PAGE,
    "/index.html": PAGE,
    "/brackwen.js": ("brackwen.js", "text/javascript; charset=utf-8"),
    "/brackwen.wasm": ("brackwen.wasm", "application/wasm"),
    "/brackwen.data": ("brackwen.data", "application/octet-stream"),
    "/sw.js": ("sw.js", "text/javascript; charset=utf-8"),
    "/manifest.webmanifest": ("manifest.webmanifest", "application/manifest+json"),
    "/icon-192.png": ("icon-192.png", "image/png"),
    "/icon-512.png": ("icon-512.png", "image/png"),
}


def handler_for(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.answer(with_body=True)

        def do_HEAD(self):
            self.answer(with_body=False)

        def answer(self, with_body):
            entry = FILES.get(self.path.split("?", 1)[0].split("#", 1)[0])
            if entry is None:
                self.send_error(404)
                return
            try:
                with open(os.path.join(site, entry[0]), "rb") as f:
                    body = f.read()
            except OSError:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", entry[1])
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            if with_body:
                self.wfile.write(body)

        def log_message(self, fmt, *args):
            if os.environ.get("BRACKWEN_SERVE_QUIET") != "1":
                super().log_message(fmt, *args)

    return Handler


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: serve.py SITE_DIR PORT")
    site, port = sys.argv[1], int(sys.argv[2])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler_for(site))
    print(f"serving {site} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
