#!/usr/bin/env python3
"""The dev service, run as a real process on a free loopback port.

Run: python3 tests/web/serve_test.py
"""

import http.client
import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WEB = os.path.normpath(os.path.join(HERE, "..", "..", "web"))
SERVE = os.path.join(WEB, "serve.py")
WAIT = 20  # seconds; the machine may be busy


class Service:
    """serve.py on port 0; the URL comes from its first stdout line."""

    def __init__(self, *args):
        self.process = subprocess.Popen(
            [sys.executable, SERVE, "--port", "0", *args],
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
        )
        line = self.process.stdout.readline()
        if not line.startswith("serving http://"):
            self.stop()
            raise AssertionError(f"no serving line, got {line!r}: {self.log}")
        hostport = line.strip()[len("serving http://"):].rstrip("/")
        self.host, port = hostport.rsplit(":", 1)
        self.port = int(port)

    def request(self, method, path, body=None):
        connection = http.client.HTTPConnection(self.host, self.port, timeout=WAIT)
        try:
            connection.request(method, path, body=body)
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def get(self, path):
        return self.request("GET", path)

    def stop(self, sig=signal.SIGTERM):
        """Signals the service and returns its exit status; its stderr lands in .log."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            _, self.log = self.process.communicate(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise AssertionError("service did not end on its signal")
        return self.process.returncode


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


class PagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tessdata = tempfile.NamedTemporaryFile(suffix=".traineddata", delete=False)
        cls.tessdata.write(bytes(range(256)) * 1000 + b"end")
        cls.tessdata.close()
        cls.service = Service("--quiet", "--tessdata", cls.tessdata.name)

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()
        os.unlink(cls.tessdata.name)

    def test_binds_loopback_by_default(self):
        self.assertEqual(self.service.host, "127.0.0.1")

    def test_pages_and_their_files(self):
        cases = [
            ("/", "index.html", "text/html; charset=utf-8"),
            ("/index.html", "index.html", "text/html; charset=utf-8"),
            ("/overlay/flea", "overlay/flea/index.html", "text/html; charset=utf-8"),
            ("/overlay/flea/", "overlay/flea/index.html", "text/html; charset=utf-8"),
            ("/overlay/flea?x=1", "overlay/flea/index.html", "text/html; charset=utf-8"),
            ("/overlay/flea/match.js", "overlay/flea/match.js", "text/javascript; charset=utf-8"),
            ("/app.js", "app.js", "text/javascript; charset=utf-8"),
            ("/style.css", "style.css", "text/css; charset=utf-8"),
        ]
        for path, file, content_type in cases:
            with self.subTest(path=path):
                status, headers, body = self.service.get(path)
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"], content_type)
                self.assertEqual(body, read(os.path.join(WEB, file)))
                self.assertEqual(int(headers["Content-Length"]), len(body))

    def test_language_data_is_the_configured_file(self):
        want = read(self.tessdata.name)
        status, headers, body = self.service.get("/tessdata/eng.traineddata")
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "application/octet-stream")
        self.assertEqual(int(headers["Content-Length"]), len(want))
        self.assertEqual(body, want)

        status, headers, body = self.service.request("HEAD", "/tessdata/eng.traineddata")
        self.assertEqual(status, 200)
        self.assertEqual(int(headers["Content-Length"]), len(want))
        self.assertEqual(body, b"")

    def test_default_manifest_announces_the_running_version(self):
        status, headers, body = self.service.get("/updater/latest.json")
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "application/json")
        manifest = json.loads(body)
        self.assertEqual(manifest["version"], "0.5.1")
        self.assertEqual(manifest["platforms"], {})
        self.assertIn("pub_date", manifest)

    def test_nothing_outside_the_pages(self):
        paths = [
            "/../serve.py",
            "/%2e%2e/README.md",
            "/overlay/%2e%2e/%2e%2e/%2e%2e/README.md",
            "/overlay/..%2f..%2f..%2fREADME.md",
            "/%2fetc%2fpasswd",
            "/..%5c..%5cREADME.md",
            "/%ff%fe",
            "/.git/config",
            "/no-such-page",
            "/tessdata/other.traineddata",
        ]
        for path in paths:
            with self.subTest(path=path):
                status, _, body = self.service.get(path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"root:", body)

    def test_only_get_and_head(self):
        status, headers, _ = self.service.request("POST", "/", body=b"x=1")
        self.assertEqual(status, 405)
        self.assertEqual(headers["Allow"], "GET, HEAD")


class OptionsTest(unittest.TestCase):
    def test_manifest_file_is_served_as_is_and_reread(self):
        with tempfile.TemporaryDirectory() as tmp:
            manifest = os.path.join(tmp, "latest.json")
            with open(manifest, "w") as handle:
                handle.write('{"version":"0.6.0","notes":"new","pub_date":"2026-12-10T00:00:00Z","platforms":{}}')
            service = Service("--quiet", "--manifest", manifest)
            try:
                status, _, body = service.get("/updater/latest.json")
                self.assertEqual(status, 200)
                self.assertEqual(body, read(manifest))
                with open(manifest, "w") as handle:
                    handle.write('{"version":"0.6.1"}')
                self.assertEqual(json.loads(service.get("/updater/latest.json")[2])["version"], "0.6.1")
            finally:
                self.assertEqual(service.stop(), 0)

    def test_downloads_folder_is_served_and_nothing_outside_it(self):
        with tempfile.TemporaryDirectory() as tmp:
            downloads = os.path.join(tmp, "release")
            os.mkdir(downloads)
            with open(os.path.join(downloads, "Pellora.msi"), "wb") as handle:
                handle.write(b"package bytes")
            with open(os.path.join(tmp, "secret"), "wb") as handle:
                handle.write(b"not served")
            service = Service("--quiet", "--downloads", downloads)
            try:
                status, headers, body = service.get("/downloads/Pellora.msi")
                self.assertEqual((status, body), (200, b"package bytes"))
                self.assertEqual(int(headers["Content-Length"]), len(body))
                for path in ("/downloads/../secret", "/downloads/%2e%2e/secret", "/downloads/..%2fsecret",
                             "/downloads/missing", "/secret"):
                    with self.subTest(path=path):
                        status, _, body = service.get(path)
                        self.assertEqual(status, 404)
                        self.assertNotIn(b"not served", body)
                # The pages are still there.
                self.assertEqual(service.get("/")[0], 200)
            finally:
                self.assertEqual(service.stop(), 0)
        # Without the option nothing answers there.
        service = Service("--quiet")
        try:
            self.assertEqual(service.get("/downloads/Pellora.msi")[0], 404)
        finally:
            service.stop()

    def test_missing_language_data_answers_404(self):
        service = Service("--quiet", "--tessdata", "/nonexistent/eng.traineddata")
        try:
            self.assertEqual(service.get("/tessdata/eng.traineddata")[0], 404)
            self.assertEqual(service.get("/")[0], 200)
        finally:
            service.stop()

    def test_request_lines_unless_quiet(self):
        for quiet, want_line in ((False, True), (True, False)):
            with self.subTest(quiet=quiet):
                service = Service(*(["--quiet"] if quiet else []))
                service.get("/overlay/flea")
                self.assertEqual(service.stop(), 0)
                log = service.log
                self.assertEqual('"GET /overlay/flea HTTP/1.1" 200' in log, want_line, log)

    def test_ends_cleanly_on_sigint_and_sigterm(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig):
                service = Service("--quiet")
                self.assertEqual(service.get("/")[0], 200)
                self.assertEqual(service.stop(sig), 0)
                self.assertNotIn("Traceback", service.log)

    def test_listens_on_loopback_addresses_only(self):
        # Every interface in each of its spellings, and other machines' addresses.
        for host in ("0.0.0.0", "::", "[::]", "0", "::0", "0:0:0:0:0:0:0:0", "0x0", "",
                     "192.168.1.20", "10.1.2.3", "fe80::1", "::ffff:0.0.0.0", "no-such-host.invalid"):
            with self.subTest(host=host):
                result = subprocess.run(
                    [sys.executable, SERVE, "--host", host, "--port", "0"],
                    capture_output=True, text=True, timeout=WAIT,
                )
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("not a loopback address", result.stderr)
                self.assertNotIn("Traceback", result.stderr)
        # A name or a short form is bound as the loopback address it stands for.
        for host in ("localhost", "127.1", "127.0.0.1"):
            with self.subTest(host=host):
                service = Service("--quiet", "--host", host)
                try:
                    self.assertEqual(service.host, "127.0.0.1")
                    self.assertEqual(service.get("/")[0], 200)
                finally:
                    self.assertEqual(service.stop(), 0)

    def test_unreadable_manifest_is_refused_at_start(self):
        with tempfile.TemporaryDirectory() as tmp:
            broken = os.path.join(tmp, "latest.json")
            with open(broken, "w") as handle:
                handle.write("{not json")
            for path in (broken, os.path.join(tmp, "missing.json")):
                with self.subTest(path=path):
                    result = subprocess.run(
                        [sys.executable, SERVE, "--port", "0", "--manifest", path],
                        capture_output=True, text=True, timeout=WAIT,
                    )
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("manifest", result.stderr)


def exchange(port, request, wait=5):
    """Sends `request` on a fresh connection and gives (every status line answered, whether
    the service closed the connection) once it closes or stays quiet for `wait` seconds."""
    with socket.create_connection(("127.0.0.1", port), timeout=WAIT) as connection:
        connection.sendall(request)
        connection.settimeout(wait)
        received = b""
        closed = False
        try:
            while piece := connection.recv(65536):
                received += piece
            closed = True
        except socket.timeout:
            pass
        except ConnectionResetError:
            closed = True
    statuses = [line.decode() for line in received.split(b"\r\n") if line.startswith(b"HTTP/1.")]
    return statuses, closed


class RequestBodiesTest(unittest.TestCase):
    """What a request's body may be: one plain decimal length, at most 1 MiB for an event
    report; anything else is refused and the connection closed, so no rest of a body is
    ever taken for a request of its own."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.log = os.path.join(cls.tmp.name, "events.jsonl")
        cls.service = Service("--quiet", "--event-log", cls.log)

    @classmethod
    def tearDownClass(cls):
        status = cls.service.stop()
        cls.tmp.cleanup()
        # No refusal above may end in a traceback.
        if status != 0 or "Traceback" in cls.service.log:
            raise AssertionError(f"the service ended with {status}: {cls.service.log}")

    def logged(self):
        try:
            with open(self.log, encoding="utf-8") as handle:
                return handle.read()
        except FileNotFoundError:
            return ""

    def post(self, headers, body=b""):
        head = b"POST /dev/events HTTP/1.1\r\nHost: localhost\r\n" + b"".join(h + b"\r\n" for h in headers)
        return exchange(self.service.port, head + b"\r\n" + body)

    def test_an_event_report_is_logged_and_the_connection_kept(self):
        before = self.logged()
        body = b'{"event":"page:listening"}'
        statuses, closed = self.post([b"Content-Length: %d" % len(body)], body)
        self.assertEqual(statuses, ["HTTP/1.1 204 No Content"])
        self.assertFalse(closed)
        self.assertEqual(self.logged(), before + body.decode() + "\n")

    def test_a_length_that_is_not_one_plain_number_is_refused(self):
        next_request = b"GET /index.html HTTP/1.1\r\nHost: localhost\r\n\r\n"
        cases = [
            ([b"Content-Length: -1"], "400"),
            ([b"Content-Length: abc"], "400"),
            ([b"Content-Length: +5"], "400"),
            ([b"Content-Length: 5e1"], "400"),
            ([b"Content-Length: 1" + b"0" * 40], "400"),
            ([b"Content-Length: \xd9\xa5"], "400"),  # an Arabic-Indic five
            ([b"Content-Length: 5", b"Content-Length: 6"], "411"),
            ([b"Transfer-Encoding: chunked"], "411"),
            ([], "411"),
        ]
        before = self.logged()
        for headers, status in cases:
            with self.subTest(headers=headers):
                statuses, closed = self.post(headers, next_request)
                self.assertEqual([s.split(" ")[1] for s in statuses], [status])
                self.assertTrue(closed)
        self.assertEqual(self.logged(), before)

    def test_the_rest_of_a_body_over_1_mib_is_never_a_request(self):
        next_request = b"GET /index.html HTTP/1.1\r\nHost: localhost\r\n\r\n"
        body = b"x" * (1 << 20) + next_request
        before = self.logged()
        statuses, closed = self.post([b"Content-Length: %d" % len(body)], body)
        self.assertEqual(statuses, ["HTTP/1.1 413 Request Entity Too Large"])
        self.assertTrue(closed)
        self.assertEqual(self.logged(), before)

    def test_a_body_sent_with_a_page_request_is_never_a_request(self):
        hidden = b"GET /index.html HTTP/1.1\r\nHost: localhost\r\n\r\n"
        request = b"GET /style.css HTTP/1.1\r\nHost: localhost\r\nContent-Length: %d\r\n\r\n" % len(hidden)
        statuses, closed = exchange(self.service.port, request + hidden)
        self.assertEqual(statuses, ["HTTP/1.1 200 OK"])
        self.assertTrue(closed)


if __name__ == "__main__":
    unittest.main(verbosity=2)
