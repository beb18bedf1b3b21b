#!/usr/bin/env python3
"""Loopback HTTP server for the download tests.

Usage: http_fixture.py ROOT
Prints "port N" once listening on 127.0.0.1, then one line "GET <path>" per
request before answering it, and "closed <path>" when a client hangs up on a
body that was announced but never sent.

Routes (NAME is a file under ROOT):
  /files/NAME      the file with Content-Length
  /nolength/NAME   the file without a length, ended by closing the connection
  /slow/NAME       like /files, with a pause half-way through the body
  /announce/N      a 200 head announcing N bytes; the body never comes
  /silent          takes the request and answers nothing
  /drip            a 200 head without a length, then one byte every 50 ms
  /endless         a 200 head without a length, then bytes as fast as they go
  /hang            takes the request, answers nothing and never closes
  /redirect/N/NAME N redirects (302) in a row to /files/NAME; the Location is
                   absolute for odd N, relative for even N
  /redirect-to-ftp a 302 to an ftp:// address
  anything else    404 Not Found
/silent, /drip and /endless give up after 20 s or 8 MiB, whichever comes first,
and close; a client without limits of its own then gets a short reply, not a hang.
"""
import http.server
import os
import socket
import sys
import time

ROOT = sys.argv[1]


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def read_named(self, prefix):
        name = self.path[len(prefix):]
        if "/" in name or name in ("", ".", ".."):
            return None
        try:
            with open(os.path.join(ROOT, name), "rb") as f:
                return f.read()
        except OSError:
            return None

    def do_GET(self):
        say("GET " + self.path)
        for prefix in ("/files/", "/nolength/", "/slow/"):
            if self.path.startswith(prefix):
                body = self.read_named(prefix)
                if body is None:
                    break
                self.send_response(200)
                if prefix != "/nolength/":
                    self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if prefix == "/slow/":
                    half = len(body) // 2
                    self.wfile.write(body[:half])
                    self.wfile.flush()
                    time.sleep(1.0)
                    self.wfile.write(body[half:])
                else:
                    self.wfile.write(body)
                return
        if self.path in ("/silent", "/drip", "/endless"):
            self.stream(self.path)
            return
        if self.path == "/hang":
            try:
                while self.connection.recv(4096):
                    pass
                say("closed " + self.path)
            except OSError:
                say("closed " + self.path)
            return
        if self.path.startswith("/redirect/"):
            count, _, name = self.path[len("/redirect/"):].partition("/")
            if count.isdigit() and int(count) > 0:
                n = int(count)
                target = "/files/" + name if n == 1 else "/redirect/%d/%s" % (n - 1, name)
                if n % 2 == 1:
                    target = "http://%s:%d%s" % (*self.server.server_address, target)
                self.send_response(302)
                self.send_header("Location", target)
                self.send_header("Content-Length", "8")
                self.end_headers()
                self.wfile.write(b"redirect")
                return
        if self.path == "/redirect-to-ftp":
            self.send_response(302)
            self.send_header("Location", "ftp://127.0.0.1/x")
            self.end_headers()
            return
        if self.path.startswith("/announce/"):
            self.send_response(200)
            self.send_header("Content-Length", self.path[len("/announce/"):])
            self.end_headers()
            self.wfile.flush()
            self.connection.settimeout(30)
            try:
                while self.connection.recv(4096):
                    pass
                say("closed " + self.path)
            except (socket.timeout, OSError):
                say("timeout " + self.path)
            return
        self.send_error(404)

    def stream(self, route):
        give_up = time.monotonic() + 20
        sent = 0
        try:
            if route != "/silent":
                self.send_response(200)
                self.end_headers()
                self.wfile.flush()
            while time.monotonic() < give_up and sent < 8 << 20:
                if route == "/silent":
                    time.sleep(0.05)
                elif route == "/drip":
                    self.wfile.write(b"d")
                    self.wfile.flush()
                    sent += 1
                    time.sleep(0.05)
                else:
                    self.wfile.write(b"e" * 65536)
                    sent += 65536
            say("gave up " + route)
        except OSError:
            say("closed " + route)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
say("port %d" % server.server_address[1])
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
