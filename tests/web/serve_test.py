#!/usr/bin/env python3
"""The dev service, run as a real process on a free loopback port.

Run: python3 tests/web/serve_test.py
"""

import http.client
import json
import os
import signal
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

    def test_refuses_to_listen_on_every_interface(self):
        for host in ("0.0.0.0", "::"):
            with self.subTest(host=host):
                result = subprocess.run(
                    [sys.executable, SERVE, "--host", host, "--port", "0"],
                    capture_output=True, text=True, timeout=WAIT,
                )
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("loopback", result.stderr)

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


if __name__ == "__main__":
    unittest.main(verbosity=2)
