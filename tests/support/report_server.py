"""Loopback HTTP server for webview tests: serves a directory and prints every
GET /report/<text> as a line "REPORT <text>" on standard output, and every
file it serves as "REPORT served:<path>". A path ending in ".download" answers
with a file to save (an attachment) instead of a page."""
import http.server
import sys
import threading
import urllib.parse

OUTPUT = threading.Lock()


def say(text):
    with OUTPUT:
        sys.stdout.write("REPORT " + text.replace("\n", " ") + "\n")
        sys.stdout.flush()


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/report/"):
            say(urllib.parse.unquote(self.path[len("/report/"):]))
            self.send_response(204)
            self.send_header("Access-Control-Allow-Origin", "*")
            self.end_headers()
            return
        say("served:" + self.path)
        if self.path.endswith(".download"):
            # What a browser would save rather than show.
            body = b"#!/bin/sh\necho planted\n"
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Disposition", 'attachment; filename="planted.sh"')
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    directory = sys.argv[1]
    handler = lambda *a, **k: Handler(*a, directory=directory, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


main()
