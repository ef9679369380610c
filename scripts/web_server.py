#!/usr/bin/env python3
"""Serves the built site as a static web server should for the game:

    web_server.py --site DIR [--host ADDR] [--port N]

- the types browsers insist on: application/wasm for the WebAssembly (else it
  cannot be compiled while it downloads), application/manifest+json for the
  manifest, text/javascript for the scripts;
- a file's gzip or brotli copy (FILE.gz, FILE.br, written by the build) with
  Content-Encoding when the browser accepts it and the copy is not older than
  the file; `Vary: Accept-Encoding` so that no cache mixes them up;
- every answer revalidated (Cache-Control: no-cache, with Last-Modified), so a
  new build and its service worker are seen at the next start.

Prints the address to open; with --host 0.0.0.0 (every interface) the
addresses a tablet on the same network can open.
"""
import argparse
import email.utils
import http.server
import os
import pathlib
import socket
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".svg": "image/svg+xml",
}
# Best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 excluded)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            codings.add(name.strip().lower())
    return codings


class SiteHandler(http.server.BaseHTTPRequestHandler):
    server_version = "tidewyn-site"
    protocol_version = "HTTP/1.1"
    site = pathlib.Path(".")
    quiet = False

    def log_message(self, format, *args):
        if not self.quiet:
            sys.stderr.write("web: %s %s\n" % (self.address_string(), format % args))

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def resolve(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        parts = [p for p in path.split("/") if p not in ("", ".")]
        if ".." in parts or any(p.startswith(".") for p in parts):
            return None
        target = self.site.joinpath(*parts)
        if target.is_dir():
            if not path.endswith("/"):
                return ("redirect", path + "/")
            target = target / "index.html"
        return target if target.is_file() else None

    def answer(self, send_body):
        target = self.resolve()
        if isinstance(target, tuple):
            self.send_response(301)
            self.send_header("Location", target[1])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if target is None:
            body = b"Not found\n"
            self.send_response(404)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if send_body:
                self.wfile.write(body)
            return
        sent, coding = target, None
        wanted = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            copy = target.with_name(target.name + suffix)
            # A copy older than its file is stale (some tools keep whole seconds).
            if name in wanted and copy.is_file() and copy.stat().st_mtime >= target.stat().st_mtime - 1:
                sent, coding = copy, name
                break
        stat = target.stat()
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.send_header("Last-Modified", modified)
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    return
            except (TypeError, ValueError):
                pass
        size = sent.stat().st_size
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(target.suffix, "application/octet-stream"))
        self.send_header("Content-Length", str(size))
        self.send_header("Last-Modified", modified)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        if coding:
            self.send_header("Content-Encoding", coding)
        self.end_headers()
        if not send_body:
            return
        with open(sent, "rb") as f:
            while chunk := f.read(1 << 16):
                self.wfile.write(chunk)


def lan_addresses():
    """This machine's addresses on its networks, as far as the standard library tells."""
    found = set()
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            found.add(info[4][0])
    except OSError:
        pass
    # The address the machine would send from; a UDP "connect" sends nothing.
    for probe in ("10.255.255.255", "192.168.255.255"):
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                s.connect((probe, 1))
                found.add(s.getsockname()[0])
        except OSError:
            pass
    return sorted(a for a in found if not a.startswith("127."))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True)
    parser.add_argument("--host", default="127.0.0.1", help="the address to listen on (0.0.0.0: every interface)")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args()
    SiteHandler.site = pathlib.Path(args.site).resolve()
    SiteHandler.quiet = args.quiet
    if not SiteHandler.site.is_dir():
        sys.exit(f"web: no folder {args.site} (scripts/web --build builds the site)")
    family = socket.AF_INET6 if ":" in args.host else socket.AF_INET
    http.server.ThreadingHTTPServer.address_family = family
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), SiteHandler)
    except OSError as err:
        sys.exit(f"web: cannot listen on {args.host}:{args.port} ({err.strerror})")
    port = server.server_address[1]
    if args.host in ("0.0.0.0", "::"):
        print(f"web: serving the site on every interface, port {port} (Ctrl-C stops)")
        print(f"web: on this computer: http://127.0.0.1:{port}/")
        for address in lan_addresses():
            print(f"web: on a tablet on the same network: http://{address}:{port}/")
    else:
        shown = f"[{args.host}]" if ":" in args.host else args.host
        print(f"web: serving the site at http://{shown}:{port}/ (Ctrl-C stops)")
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
