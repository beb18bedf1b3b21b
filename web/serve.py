#!/usr/bin/env python3
"""Dev service for the Pellora pages: serves web/ plus the language data and the
update manifest that the desktop shell fetches from its service origin.

    python3 web/serve.py [--host 127.0.0.1] [--port 3000] [--quiet]
                         [--tessdata FILE] [--manifest FILE] [--downloads DIR]

Prints one line "serving http://HOST:PORT/" once it listens (port 0 picks a free
port), logs one line per request on stderr unless --quiet, and ends cleanly on
SIGINT or SIGTERM.
"""

import argparse
import ipaddress
import json
import os
import re
import shutil
import signal
import socket
import sys
import threading
import urllib.parse
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

WEB_ROOT = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TESSDATA = "/usr/share/tesseract-ocr/5/tessdata/eng.traineddata"
# The running version, so a shell of this version is offered no update.
DEFAULT_MANIFEST = {
    "version": "0.5.1",
    "notes": "",
    "pub_date": "2026-12-01T00:00:00Z",
    "platforms": {},
}
# A page's event report is a line; more is refused, and the connection closed after it.
EVENT_BODY_MAX = 1 << 20
# An oversized body up to this much is read and let go, so its answer arrives whole;
# past it the connection is closed at once.
DISCARD_MAX = 16 << 20
CONTENT_LENGTH = re.compile(r"[0-9]{1,18}")

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}

# Page paths that are not files of the same name.
ROUTES = {
    "/": "index.html",
    "/overlay/flea": "overlay/flea/index.html",
    "/overlay/flea/": "overlay/flea/index.html",
}


class Handler(BaseHTTPRequestHandler):
    server_version = "PelloraDev/1"
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.respond(send_body=True)

    def do_HEAD(self):
        self.respond(send_body=False)

    def do_POST(self):
        log = self.server.config.event_log
        if log is None or urllib.parse.urlsplit(self.path).path != "/dev/events":
            self.refuse_method()
            return
        length = self.body_length()
        if length is None:
            return
        if length > EVENT_BODY_MAX:
            # Whatever follows is the rest of this body, never another request.
            self.close_connection = True
            if length <= DISCARD_MAX:
                self.discard(length)
            self.send_text(HTTPStatus.REQUEST_ENTITY_TOO_LARGE, "an event report is at most 1 MiB\n", True)
            return
        body = self.rfile.read(length).decode("utf-8", "replace")
        line = " ".join(body.split("\n")) + "\n"
        with self.server.log_lock, open(log, "a", encoding="utf-8") as handle:
            handle.write(line)
        self.send_text(HTTPStatus.NO_CONTENT, "", False)

    def body_length(self):
        """The body's length as one plain decimal Content-Length; otherwise the request
        is answered here, the connection closed, and None returned."""
        lengths = self.headers.get_all("Content-Length") or []
        if self.headers.get("Transfer-Encoding") is not None or len(lengths) != 1:
            self.close_connection = True
            self.send_text(HTTPStatus.LENGTH_REQUIRED, "one Content-Length is required\n", True)
            return None
        if not CONTENT_LENGTH.fullmatch(lengths[0].strip()):
            self.close_connection = True
            self.send_text(HTTPStatus.BAD_REQUEST, "Content-Length is not a length\n", True)
            return None
        return int(lengths[0])

    def discard(self, length):
        while length > 0:
            piece = self.rfile.read(min(length, 64 * 1024))
            if not piece:
                return
            length -= len(piece)

    def do_PUT(self):
        self.refuse_method()

    do_DELETE = do_PATCH = do_OPTIONS = do_PUT

    def refuse_method(self):
        # The request body stays unread, so this connection cannot carry another one.
        self.close_connection = True
        self.send_text(HTTPStatus.METHOD_NOT_ALLOWED, "method not allowed\n", True, {"Allow": "GET, HEAD"})

    def respond(self, send_body):
        config = self.server.config
        if self.headers.get("Content-Length") not in (None, "0") or self.headers.get("Transfer-Encoding"):
            # A body is never read here: it must not be taken for the next request.
            self.close_connection = True
        path = urllib.parse.urlsplit(self.path).path
        if path == "/tessdata/eng.traineddata":
            self.send_file(config.tessdata, "application/octet-stream", send_body)
        elif path == "/updater/latest.json":
            self.send_manifest(send_body)
        elif path == "/dev/events":
            # Pages ask once whether this service keeps their event log.
            status = HTTPStatus.NO_CONTENT if config.event_log else HTTPStatus.NOT_FOUND
            self.send_text(status, "", send_body and status != HTTPStatus.NO_CONTENT)
        elif path in ROUTES:
            self.send_file(os.path.join(config.root, ROUTES[path]), None, send_body)
        elif path.startswith("/downloads/") and config.downloads is not None:
            file = self.static_file(path[len("/downloads"):], config.downloads)
            if file is None:
                self.send_text(HTTPStatus.NOT_FOUND, "not found\n", send_body)
            else:
                self.send_file(file, None, send_body)
        else:
            file = self.static_file(path, config.root)
            if file is None:
                self.send_text(HTTPStatus.NOT_FOUND, "not found\n", send_body)
            else:
                self.send_file(file, None, send_body)

    def static_file(self, url_path, root):
        """The file under root that url_path names, or None. Percent-escapes are
        decoded once and every segment is checked, so no form of '..' or a hidden
        name reaches outside it."""
        try:
            decoded = urllib.parse.unquote(url_path, errors="strict")
        except UnicodeDecodeError:
            return None
        if "\\" in decoded or "\0" in decoded:
            return None
        parts = [p for p in decoded.split("/") if p]
        if not parts or any(p in (".", "..") or p.startswith(".") for p in parts):
            return None
        root = os.path.realpath(root)
        full = os.path.realpath(os.path.join(root, *parts))
        if os.path.commonpath([root, full]) != root:
            return None
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        return full if os.path.isfile(full) else None

    def send_file(self, file, content_type, send_body):
        try:
            handle = open(file, "rb")
        except OSError:
            self.send_text(HTTPStatus.NOT_FOUND, "not found\n", send_body)
            return
        with handle:
            size = os.fstat(handle.fileno()).st_size
            if content_type is None:
                extension = os.path.splitext(file)[1].lower()
                content_type = CONTENT_TYPES.get(extension, "application/octet-stream")
            self.send_response(HTTPStatus.OK)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(size))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            if send_body:
                shutil.copyfileobj(handle, self.wfile, 256 * 1024)

    def send_manifest(self, send_body):
        manifest = self.server.config.manifest
        if manifest is None:
            body = json.dumps(DEFAULT_MANIFEST).encode("utf-8")
        else:
            # Read on every request so an edited manifest is served at once.
            try:
                with open(manifest, "rb") as handle:
                    body = handle.read()
            except OSError as error:
                self.send_text(HTTPStatus.INTERNAL_SERVER_ERROR, f"manifest unreadable: {error}\n", send_body)
                return
        self.send_bytes(HTTPStatus.OK, body, "application/json", send_body)

    def send_text(self, status, text, send_body, headers=None):
        self.send_bytes(status, text.encode("utf-8"), "text/plain; charset=utf-8", send_body, headers)

    def send_bytes(self, status, body, content_type, send_body, headers=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def log_message(self, format, *args):
        if not self.server.config.quiet:
            super().log_message(format, *args)


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, config):
        self.config = config
        self.log_lock = threading.Lock()
        if ipaddress.ip_address(address[0]).version == 6:
            self.address_family = socket.AF_INET6
        super().__init__(address, Handler)


def loopback_address(host):
    """The address to bind for `host` when every address it names is a loopback
    one (IPv4 first), else None. Names and short forms ("127.1", "0") are resolved as
    the system resolves them, so what is checked is what would be bound."""
    name = host[1:-1] if host.startswith("[") and host.endswith("]") else host
    if not name:
        return None
    try:
        found = socket.getaddrinfo(name, None, type=socket.SOCK_STREAM)
        addresses = {ipaddress.ip_address(info[4][0]) for info in found}
    except (OSError, UnicodeError, ValueError):
        return None
    if not addresses or not all(address.is_loopback for address in addresses):
        return None
    return str(min(addresses, key=lambda address: (address.version, address)))


def parse_args(argv):
    parser = argparse.ArgumentParser(description="Serve the Pellora pages for development.")
    parser.add_argument("--host", default="127.0.0.1",
                        help="loopback address to bind (default 127.0.0.1; nothing else is taken)")
    parser.add_argument("--port", type=int, default=3000, help="port (default 3000; 0 picks a free one)")
    parser.add_argument("--root", default=WEB_ROOT, help="directory of the pages (default: this one)")
    parser.add_argument("--tessdata", default=DEFAULT_TESSDATA,
                        help=f"file served as /tessdata/eng.traineddata (default {DEFAULT_TESSDATA})")
    parser.add_argument("--manifest", help="file served as /updater/latest.json instead of the built-in one")
    parser.add_argument("--downloads", metavar="DIR",
                        help="serve the files of DIR under /downloads/ (a release folder, say)")
    parser.add_argument("--event-log", help="append the events the pages report to this file "
                        "(one JSON object a line; for tests and measurements)")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args(argv)
    # The service hands out local files; it is for this machine only.
    address = loopback_address(args.host)
    if address is None:
        parser.error(f"refusing to listen on {args.host!r}: not a loopback address (127.0.0.1 or ::1)")
    args.host = address
    if not 0 <= args.port <= 65535:
        parser.error(f"port out of range: {args.port}")
    for directory in (args.root, args.downloads):
        if directory is not None and not os.path.isdir(directory):
            parser.error(f"no such directory: {directory}")
    if args.manifest is not None:
        try:
            with open(args.manifest, "rb") as handle:
                json.loads(handle.read().decode("utf-8"))
        except (OSError, ValueError) as error:
            parser.error(f"manifest {args.manifest}: {error}")
    return args


def main(argv=None):
    config = parse_args(sys.argv[1:] if argv is None else argv)
    if not os.path.isfile(config.tessdata):
        print(f"serve: warning: {config.tessdata} missing; /tessdata/eng.traineddata answers 404",
              file=sys.stderr, flush=True)
    try:
        server = Server((config.host, config.port), config)
    except OSError as error:
        print(f"serve: cannot listen on {config.host}:{config.port}: {error}", file=sys.stderr)
        return 1

    def stop(signum, frame):
        # shutdown() waits for serve_forever(), which runs on this very thread.
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGINT, stop)
    signal.signal(signal.SIGTERM, stop)
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"serving http://{shown}:{port}/", flush=True)
    try:
        server.serve_forever()
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
