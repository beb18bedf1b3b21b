#!/usr/bin/env python3
"""The two reference pages in a real WebKitGTK view under a private Xvfb, served by
the dev service on a free loopback port, with a stand-in page bridge that records
every command and lets the test emit events.

Run: python3 tests/web/pages_test.py   (needs Xvfb, python3-gi and WebKitGTK 4.1)
"""

import json
import os
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.normpath(os.path.join(HERE, "..", "..", "web", "serve.py"))
WAIT = 20  # seconds; the machine may be busy

try:
    import gi

    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    gi.require_version("WebKit2", "4.1")
except (ImportError, ValueError) as missing:  # depends on the machine
    GI_MISSING = str(missing)
else:
    GI_MISSING = None
# Gtk, GLib and WebKit2 are imported once the private display runs: Gtk binds to
# DISPLAY when it is imported.
Gtk = Gdk = GLib = WebKit2 = None
XVFB = SERVICE = None

# Stands in for the shell's bridge: commands answer from window.__answers (a
# function of the arguments; a thrown text rejects, as the shell rejects with the
# error text), listeners are kept so the test can emit events with window.__emit,
# which delivers them in the shell's envelope {event, id, payload}.
FAKE_BRIDGE = r"""
window.__calls = [];
window.__answers = {};
window.__listeners = {};
window.__PELLORA__ = {
  core: {
    invoke(cmd, args) {
      window.__calls.push([cmd, args]);
      const answer = window.__answers[cmd];
      try {
        return Promise.resolve(answer ? answer(args) : null);
      } catch (text) {
        return Promise.reject(text);
      }
    },
  },
  event: {
    listen(name, handler) {
      (window.__listeners[name] = window.__listeners[name] || []).push(handler);
      return Promise.resolve(() => {});
    },
  },
};
window.__emit = (name, payload) =>
  (window.__listeners[name] || []).forEach((h, id) => h({ event: name, id, payload }));
"""

SETTINGS = {"enabled": True, "autoHover": False, "hoverDelayMs": 180, "scanVk": 112,
            "anchor": "cursor", "offsetX": 18, "offsetY": 18}


class Xvfb:
    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=WAIT)


class Service:
    def __init__(self):
        self.process = subprocess.Popen(
            [sys.executable, SERVE, "--port", "0", "--quiet", "--tessdata", "/nonexistent"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
        )
        line = self.process.stdout.readline().strip()
        if not line.startswith("serving http://"):
            self.stop()
            raise RuntimeError(f"dev service did not start: {line!r}")
        self.url = line[len("serving "):].rstrip("/")

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.communicate(timeout=WAIT)


class Page:
    """One webview with the stand-in bridge; JavaScript runs in the page's world."""

    def __init__(self, url, bridge=True, answers="", size=(380, 200)):
        content = WebKit2.UserContentManager()
        if bridge:
            content.add_script(WebKit2.UserScript(
                FAKE_BRIDGE + answers, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                WebKit2.UserScriptInjectionTime.START, None, None))
        self.view = WebKit2.WebView(user_content_manager=content)
        self.window = Gtk.OffscreenWindow()
        self.window.set_default_size(*size)
        self.window.add(self.view)
        self.window.show_all()
        self.loaded = False
        self.view.connect("load-changed", self._on_load)
        self.view.load_uri(url)
        self.wait_until(lambda: self.loaded, "page load")
        # Scripts run deferred and their listen() calls settle in microtasks.
        self.wait_js("document.readyState === 'complete'")

    def _on_load(self, view, event):
        if event == WebKit2.LoadEvent.FINISHED:
            self.loaded = True

    def wait_until(self, predicate, what):
        deadline = time.monotonic() + WAIT
        while not predicate():
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}")
            Gtk.main_iteration_do(False)
            time.sleep(0.005)

    def js(self, expression):
        """The JSON value of a JavaScript expression."""
        box = {}

        def done(view, result):
            try:
                box["value"] = view.evaluate_javascript_finish(result).to_json(0)
            except GLib.Error as error:
                box["error"] = error.message

        script = f"JSON.stringify((() => ({expression}))()) ?? 'null'"
        self.view.evaluate_javascript(script, -1, None, None, None, done)
        self.wait_until(lambda: box, f"script {expression!r}")
        if "error" in box:
            raise AssertionError(f"{expression!r} failed: {box['error']}")
        return json.loads(json.loads(box["value"]))

    def wait_js(self, expression):
        deadline = time.monotonic() + WAIT
        while not self.js(expression):
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {expression!r}")
            for _ in range(10):
                Gtk.main_iteration_do(False)
            time.sleep(0.02)

    def press(self, keyval_name, keycode=None):
        """A real key press and release, as GDK hands them to the view; the keycode
        is the server's for the key unless given (for keys its keymap lacks)."""
        keyval = Gdk.keyval_from_name(keyval_name)
        if keycode is None:
            found, keys = Gdk.Keymap.get_for_display(Gdk.Display.get_default()).get_entries_for_keyval(keyval)
            if not found:
                raise AssertionError(f"no keycode for {keyval_name}")
            keycode = keys[0].keycode
        keyboard = Gdk.Display.get_default().get_default_seat().get_keyboard()
        for kind in (Gdk.EventType.KEY_PRESS, Gdk.EventType.KEY_RELEASE):
            event = Gdk.Event.new(kind)
            event.key.window = self.view.get_window()
            event.key.send_event = 1
            event.key.time = Gdk.CURRENT_TIME
            event.key.keyval = keyval
            event.key.hardware_keycode = keycode
            event.set_device(keyboard)
            Gtk.main_do_event(event)

    def emit(self, name, payload):
        self.js(f"window.__emit({json.dumps(name)}, {json.dumps(payload)})")

    def calls(self, command=None):
        calls = self.js("window.__calls")
        return [args for cmd, args in calls if cmd == command] if command else calls

    def text(self, element_id):
        return self.js(f"document.getElementById({json.dumps(element_id)}).textContent")

    def hidden(self, element_id):
        """Not rendered at all, whatever the reason (attribute, style, a hidden parent)."""
        return self.js(f"document.getElementById({json.dumps(element_id)}).getClientRects().length === 0")

    def close(self):
        self.window.destroy()


def setUpModule():
    global Gtk, Gdk, GLib, WebKit2, XVFB, SERVICE
    if GI_MISSING:
        return
    XVFB = Xvfb()
    os.environ["DISPLAY"] = XVFB.display
    from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: F811
    SERVICE = Service()


def tearDownModule():
    if SERVICE:
        SERVICE.stop()
    if XVFB:
        XVFB.stop()


@unittest.skipIf(GI_MISSING, f"WebKitGTK from Python unavailable: {GI_MISSING}")
class PagesTest(unittest.TestCase):
    def open(self, path, bridge=True, answers="", size=(380, 200)):
        page = Page(SERVICE.url + path, bridge, answers, size)
        self.addCleanup(page.close)
        return page


class MainPageTest(PagesTest):
    ANSWERS = f"window.__answers.flea_get_settings = () => ({json.dumps(SETTINGS)});"

    def main_page(self):
        page = self.open("/", answers=self.ANSWERS, size=(1280, 800))
        page.wait_js("document.getElementById('hoverDelayMs').value !== ''")
        return page

    def field(self, page, name, prop="value"):
        return page.js(f"document.forms.settings.elements[{json.dumps(name)}].{prop}")

    def set_field(self, page, name, value):
        page.js(
            f"(() => {{ const e = document.forms.settings.elements[{json.dumps(name)}];"
            f" if (e.type === 'checkbox') e.checked = {json.dumps(value)}; else e.value = {json.dumps(value)};"
            " e.dispatchEvent(new Event('input', {bubbles: true})); return true; })()")

    def submit(self, page):
        page.js("document.getElementById('save').click()")

    def test_loads_the_settings_and_listens_to_the_three_events(self):
        page = self.main_page()
        self.assertEqual(page.calls("flea_get_settings"), [{}])
        self.assertTrue(self.field(page, "enabled", "checked"))
        self.assertFalse(self.field(page, "autoHover", "checked"))
        self.assertEqual(self.field(page, "hoverDelayMs"), "180")
        self.assertEqual(self.field(page, "scanVk"), "112")
        self.assertEqual(page.text("scanVk"), "F1")
        self.assertEqual(self.field(page, "anchor"), "cursor")
        self.assertEqual(self.field(page, "offsetX"), "18")
        self.assertEqual(page.text("bridge-state"), "Connected")
        self.assertTrue(page.hidden("no-bridge"))
        self.assertTrue(page.hidden("error"))
        self.assertFalse(page.hidden("log-empty"))
        self.assertEqual(sorted(page.js("Object.keys(window.__listeners)")),
                         ["flea:error", "flea:settings", "hotkey:chord"])

    def test_save_sends_the_whole_record_with_typed_values(self):
        page = self.main_page()
        self.set_field(page, "autoHover", True)
        page.js("document.getElementById('scanVk').focus()")
        page.press("F2")
        page.wait_js("document.getElementById('scanVk').value === '113'")
        self.set_field(page, "anchor", "topRight")
        self.set_field(page, "offsetX", "-40")
        self.assertEqual(page.text("form-state"), "Unsaved changes")
        self.submit(page)
        page.wait_js("document.getElementById('form-state').textContent === 'Saved'")
        want = dict(SETTINGS, autoHover=True, scanVk=113, anchor="topRight", offsetX=-40)
        sent = page.calls("flea_set_settings")
        self.assertEqual(sent, [{"settings": want}])
        self.assertEqual(list(sent[0]["settings"]), list(SETTINGS))  # the record's key order

    def test_the_form_shows_what_the_shell_stored(self):
        # The shell stores a hover delay it cannot use as the nearest it can, says
        # so with flea:settings and answers the save with null; the event may come
        # before the answer or after it.
        stored = "Object.assign({}, settings, {hoverDelayMs: 50})"
        for when, answer in [
            ("before", "({settings}) => { window.__emit('flea:settings', " + stored + "); return null; }"),
            ("after", "({settings}) => { setTimeout(() => window.__emit('flea:settings', "
                      + stored + "), 50); return null; }"),
        ]:
            with self.subTest(event=when):
                page = self.main_page()
                page.js(f"window.__answers.flea_set_settings = {answer}")
                self.set_field(page, "autoHover", True)
                self.set_field(page, "hoverDelayMs", "10")
                self.submit(page)
                page.wait_js("document.getElementById('form-state').textContent === 'Saved'")
                self.assertEqual(page.calls("flea_set_settings")[0]["settings"]["hoverDelayMs"], 10)
                page.wait_js("document.getElementById('hoverDelayMs').value === '50'")
                self.assertEqual(page.text("form-state"), "Saved")

    def test_out_of_range_values_are_named_and_not_sent(self):
        cases = [
            ("hoverDelayMs", "-1"),
            ("hoverDelayMs", "1.5"),
            ("offsetY", "2147483648"),
            ("offsetX", "-2147483649"),
        ]
        page = self.main_page()
        self.set_field(page, "autoHover", True)
        for name, value in cases:
            with self.subTest(field=name, value=value):
                self.set_field(page, name, value)
                self.submit(page)
                self.assertNotEqual(self.field(page, name, "validationMessage"), "")
                self.assertEqual(page.calls("flea_set_settings"), [])
                self.set_field(page, name, str(SETTINGS[name]))
        self.set_field(page, "offsetX", "-2147483648")
        self.submit(page)
        page.wait_js("window.__calls.some(([c]) => c === 'flea_set_settings')")
        self.assertEqual(page.calls("flea_set_settings")[0]["settings"]["offsetX"], -2147483648)

    # Keys pressed in the scan key field: the page's keydown log, then the field.
    KEY_LOG = ("(() => { window.__keys = []; window.addEventListener('keydown',"
               " (e) => window.__keys.push(e.code), true); return true; })()")

    def capture(self, page, keyval_name, keycode=None):
        """Focuses the field afresh, presses a key and waits until the page saw it."""
        page.js("document.getElementById('revert').focus()")
        page.js("document.getElementById('scanVk').focus()")
        self.assertTrue(self.capturing(page))
        self.press(page, keyval_name, keycode)

    def press(self, page, keyval_name, keycode=None):
        seen = page.js("window.__keys.length")
        page.press(keyval_name, keycode)
        page.wait_js(f"window.__keys.length > {seen}")

    def capturing(self, page):
        return page.js("document.getElementById('scanVk').classList.contains('capturing')")

    def test_pressing_a_key_sets_and_saves_the_scan_key(self):
        cases = [
            # X key name, virtual-key code, the name the field shows
            ("F2", 113, "F2"),
            ("F12", 123, "F12"),
            ("k", 75, "K"),
            ("7", 55, "7"),
            ("KP_Add", 107, "Num +"),
            ("Insert", 45, "Insert"),
            ("Left", 37, "Left"),
            ("space", 32, "Space"),
            ("Return", 13, "Enter"),
            ("F1", 112, "F1"),
        ]
        page = self.main_page()
        page.js(self.KEY_LOG)
        for count, (key, vk, name) in enumerate(cases, start=1):
            with self.subTest(key=key):
                self.capture(page, key)
                self.assertEqual(self.field(page, "scanVk"), str(vk))
                self.assertEqual(page.text("scanVk"), name)
                self.assertEqual(page.text("form-state"), "Unsaved changes")
                # Space and Enter set the key; they do not start another capture.
                self.assertFalse(self.capturing(page))
                self.submit(page)
                page.wait_js(f"window.__calls.filter(([c]) => c === 'flea_set_settings').length === {count}")
                self.assertEqual(page.calls("flea_set_settings")[-1], {"settings": dict(SETTINGS, scanVk=vk)})

        # Once set, Enter on the field starts a new capture.
        self.capture(page, "F3")
        self.assertEqual(self.field(page, "scanVk"), "114")
        self.press(page, "Return")
        self.assertTrue(self.capturing(page))
        self.press(page, "F4")
        self.assertEqual(self.field(page, "scanVk"), "115")

    def test_modifiers_escape_tab_and_keys_without_a_code_leave_the_key(self):
        page = self.main_page()
        page.js(self.KEY_LOG)
        hint = "document.getElementById('scanVk-hint')"

        # A modifier alone: still waiting for the key.
        self.capture(page, "Shift_L")
        self.press(page, "Control_R")
        self.assertTrue(self.capturing(page))
        self.assertEqual(self.field(page, "scanVk"), "112")
        self.assertIn("Press the scan key", page.text("scanVk-hint"))
        # A key with no code (play/pause, keycode 172 on evdev): refused, visibly.
        self.press(page, "XF86AudioPlay", 172)
        self.assertEqual(page.js("window.__keys[window.__keys.length - 1]"), "MediaPlayPause")
        self.assertIn("cannot be the scan key", page.text("scanVk-hint"))
        self.assertTrue(page.js(f"{hint}.classList.contains('refused')"))
        self.assertFalse(page.hidden("scanVk-hint"))
        self.assertTrue(self.capturing(page))
        self.assertEqual(self.field(page, "scanVk"), "112")
        # Escape: the capture ends with the key as it was.
        self.press(page, "Escape")
        self.assertFalse(self.capturing(page))
        self.assertEqual(self.field(page, "scanVk"), "112")
        self.assertEqual(page.text("scanVk"), "F1")
        self.assertEqual(page.text("scanVk-hint"), "Unchanged")
        self.assertFalse(page.js(f"{hint}.classList.contains('refused')"))
        self.assertEqual(page.text("form-state"), "")
        # Tab leaves the field and is not taken as the key.
        self.capture(page, "Tab")
        self.assertNotEqual(page.js("document.activeElement.id"), "scanVk")
        self.assertFalse(self.capturing(page))
        self.assertEqual(self.field(page, "scanVk"), "112")
        # The same presses did reach the field: a plain key after them is taken.
        self.capture(page, "Shift_L")
        self.press(page, "g")
        self.assertEqual(self.field(page, "scanVk"), "71")
        self.assertEqual(page.text("form-state"), "Unsaved changes")

    def test_a_refused_save_shows_the_error_text(self):
        page = self.open("/", answers=self.ANSWERS +
                         "window.__answers.flea_set_settings = () => { throw 'Permission denied'; };")
        page.wait_js("document.getElementById('hoverDelayMs').value !== ''")
        self.set_field(page, "enabled", False)
        self.submit(page)
        page.wait_js("document.getElementById('error').getClientRects().length > 0")
        self.assertIn("Permission denied", page.text("error-text"))
        self.assertEqual(page.text("form-state"), "Not saved")

    def test_scan_now(self):
        page = self.main_page()
        page.js("document.getElementById('scan-now').click()")
        page.wait_js("document.getElementById('scan-state').textContent.startsWith('Requested at')")
        self.assertEqual(page.calls("flea_scan_now"), [{}])

    def test_events_are_logged_and_new_settings_fill_the_form(self):
        page = self.main_page()
        newer = dict(SETTINGS, anchor="bottomRight", scanVk=45)
        page.emit("flea:error", {"kind": "helperDead",
                                 "message": "The hotkey helper stopped. Restart Pellora to bring it back."})
        page.emit("hotkey:chord", {"kind": "toggle", "letter": "B", "number": 7})
        page.emit("hotkey:chord", {"kind": "floor", "direction": "up"})
        page.emit("flea:settings", newer)
        entries = page.js("[...document.querySelectorAll('#log li')].map((li) => li.textContent)")
        self.assertEqual(len(entries), 4)
        self.assertIn("flea:settings", entries[0])
        self.assertIn("floor up", entries[1])
        self.assertIn("toggle B 7", entries[2])
        self.assertIn("helperDead: The hotkey helper stopped.", entries[3])
        self.assertTrue(page.js("document.querySelector('#log li:last-child').classList.contains('error')"))
        self.assertEqual(self.field(page, "anchor"), "bottomRight")
        self.assertEqual(page.text("scanVk"), "Insert")

        # Unsaved edits are not overwritten by a change made elsewhere.
        self.set_field(page, "hoverDelayMs", "500")
        page.emit("flea:settings", SETTINGS)
        self.assertEqual(self.field(page, "anchor"), "bottomRight")
        self.assertIn("Changed elsewhere", page.text("form-state"))

    def test_without_the_bridge_it_says_so(self):
        page = self.open("/", bridge=False, size=(1280, 800))
        page.wait_js("!document.getElementById('no-bridge').hidden")
        self.assertFalse(page.hidden("no-bridge"))
        self.assertTrue(page.hidden("error"))
        self.assertEqual(page.text("bridge-state"), "Not connected")
        self.assertTrue(page.js("document.getElementById('save').disabled"))
        self.assertTrue(page.js("document.getElementById('scan-now').disabled"))


class OverlayPageTest(PagesTest):
    def overlay(self, path="/overlay/flea"):
        page = self.open(path)
        page.wait_js("(window.__listeners['flea:scan'] || []).length === 1")
        return page

    def scan(self, page, text, **extra):
        result = {"id": 1, "text": text, "confidence": 87, "rect": [812, 430, 260, 96],
                  "cursor": [800, 420], "fallback": False, "source": "hover"}
        result.update(extra)
        page.emit("flea:scan", result)

    def test_transparent_and_served_with_or_without_slash(self):
        for path in ("/overlay/flea", "/overlay/flea/"):
            with self.subTest(path=path):
                page = self.overlay(path)
                for element in ("document.documentElement", "document.body"):
                    self.assertEqual(page.js(f"getComputedStyle({element}).backgroundColor"),
                                     "rgba(0, 0, 0, 0)")
                self.assertTrue(page.hidden("card"))
                self.assertTrue(page.hidden("demo"))
                self.assertEqual(
                    sorted(page.js("Object.keys(window.__listeners)")),
                    ["flea:cycle", "flea:error", "flea:hide", "flea:scan", "flea:tally", "hotkey:chord"])

    def test_scan_shows_the_item_and_fits_the_window(self):
        page = self.overlay()
        self.scan(page, "  Physica1 Bitcoin \nFound in raid\n")
        self.assertFalse(page.hidden("card"))
        self.assertEqual(page.text("item-name"), "Physical Bitcoin")
        self.assertIn("Physica1 Bitcoin", page.text("reading"))
        self.assertIn("87%", page.text("reading"))
        self.assertTrue(page.hidden("no-match"))
        self.assertEqual(len(page.calls("flea_overlay_resize")), 1)
        size = page.calls("flea_overlay_resize")[-1]
        box = page.js("(() => { const r = document.getElementById('card').getBoundingClientRect();"
                      " return [r.right, r.bottom]; })()")
        self.assertEqual(set(size), {"width", "height"})
        self.assertTrue(all(isinstance(v, int) for v in size.values()), size)
        self.assertGreaterEqual(size["width"], box[0])
        self.assertGreaterEqual(size["height"], box[1])
        self.assertLess(size["width"], box[0] + 12)
        self.assertLess(size["height"], box[1] + 12)

        # A longer card asks for a bigger window; the same size is not asked twice.
        self.scan(page, "Kalashnikov AK-74N 5.45x39 assau1t rif1e")
        self.assertEqual(len(page.calls("flea_overlay_resize")), 2)
        bigger = page.calls("flea_overlay_resize")[-1]
        self.assertGreater(bigger["width"] * bigger["height"], size["width"] * size["height"])
        self.scan(page, "Kalashnikov AK-74N 5.45x39 assau1t rif1e")
        self.assertEqual(len(page.calls("flea_overlay_resize")), 2)

        # Hidden, the card asks for nothing; a refused resize is asked again.
        page.emit("flea:hide", None)
        page.emit("flea:tally", {"action": "add"})
        self.assertEqual(len(page.calls("flea_overlay_resize")), 2)
        page.js("window.__answers.flea_overlay_resize = () => { throw 'only the overlay may resize itself'; }")
        self.scan(page, "Graphics card")
        page.wait_js("window.__calls.filter(([c]) => c === 'flea_overlay_resize').length === 3")
        page.js("delete window.__answers.flea_overlay_resize")
        self.scan(page, "Graphics card")
        self.assertEqual(len(page.calls("flea_overlay_resize")), 4)

    def test_no_good_match_says_so_and_hide_hides(self):
        page = self.overlay()
        self.scan(page, "qwxz zzzy")
        self.assertFalse(page.hidden("card"))
        self.assertEqual(page.text("item-name"), "No close match")
        self.assertFalse(page.hidden("no-match"))
        self.assertTrue(page.hidden("prices"))
        page.emit("flea:hide", None)
        self.assertTrue(page.hidden("card"))

    def test_tally_cycle_and_chords_show_in_the_status_line(self):
        page = self.overlay()
        self.scan(page, "Graphlcs card")
        steps = [
            ("flea:tally", {"action": "add"}, "Tally: added Graphics card"),
            ("flea:tally", {"action": "increment"}, "Tally: Graphics card ×2"),
            ("flea:cycle", None, "Cycle: no other match"),
            ("hotkey:chord", {"kind": "toggle", "letter": "B", "number": 7}, "Chord: toggle B 7"),
            ("hotkey:chord", {"kind": "focus", "letter": "a"}, "Chord: focus a"),
            ("hotkey:chord", {"kind": "floor", "direction": "down"}, "Chord: floor down"),
            ("flea:error", {"kind": "captureBlack", "message": "Couldn't read the screen."},
             "Couldn't read the screen."),
            ("flea:tally", {"action": "removeCheapest"}, "Tally: removed Graphics card"),
            ("flea:tally", {"action": "removeLast"}, "Tally: empty"),
        ]
        for name, payload, want in steps:
            with self.subTest(event=name, payload=payload):
                page.emit(name, payload)
                self.assertEqual(page.text("status"), want)
                self.assertFalse(page.hidden("status"))
        self.assertTrue(page.hidden("tally"))

    def test_tally_totals_and_removes_the_cheapest(self):
        page = self.overlay()
        self.scan(page, "Physical Bitcoin")
        page.emit("flea:tally", {"action": "add"})
        self.scan(page, "Bolts")
        page.emit("flea:tally", {"action": "add"})
        page.emit("flea:tally", {"action": "increment"})
        self.assertIn("Tally: 3 items", page.text("tally"))
        page.emit("flea:tally", {"action": "removeCheapest"})
        self.assertEqual(page.text("status"), "Tally: removed Bolts")
        self.assertIn("Tally: 1 item,", page.text("tally"))

    def test_cycle_walks_through_close_matches(self):
        page = self.overlay()
        self.scan(page, "Kalashnikov AK-74N 5.45x39 assau1t")
        first = page.text("item-name")
        self.assertEqual(first, "Kalashnikov AK-74N 5.45x39 assault rifle")
        self.assertFalse(page.hidden("alternatives"))
        seen = [first]
        count = int(page.text("alternatives").split(" of ")[1].split(";")[0])
        self.assertGreaterEqual(count, 2)
        for _ in range(count):
            page.emit("flea:cycle", None)
            seen.append(page.text("item-name"))
        self.assertEqual(len(set(seen)), count)
        self.assertEqual(seen[-1], first)  # wraps around
        self.assertTrue(all(name.startswith("Kalashnikov") for name in seen))

    def test_a_reading_two_items_fit_alike_shows_both_and_cycling_picks_one(self):
        page = self.overlay()
        self.scan(page, "5.56x45mm M335")  # the engine's reading of M995, closer to M855
        self.assertEqual(page.text("item-name"), "One of")
        self.assertTrue(page.hidden("prices"))
        self.assertTrue(page.hidden("no-match"))
        self.assertFalse(page.hidden("one-of"))
        listed = page.js("[...document.querySelectorAll('#one-of li')].map((li) => li.textContent)")
        self.assertEqual([entry.split(" · ")[0] for entry in listed],
                         ["5.56x45mm M855", "5.56x45mm M995"])
        page.emit("flea:tally", {"action": "add"})
        self.assertEqual(page.text("status"), "Tally: nothing to add")
        # Cycling is the user's pick: then the card shows that item, and the tally takes it.
        page.emit("flea:cycle", None)
        self.assertEqual(page.text("item-name"), "5.56x45mm M855")
        self.assertTrue(page.hidden("one-of"))
        page.emit("flea:cycle", None)
        self.assertEqual(page.text("item-name"), "5.56x45mm M995")
        page.emit("flea:tally", {"action": "add"})
        self.assertEqual(page.text("status"), "Tally: added 5.56x45mm M995")

    def test_a_strip_reading_names_the_item_among_its_neighbours_labels(self):
        page = self.overlay()
        self.scan(page, "aa . ew Bottle of Tarkovskaya vodka I M855 AI-2", fallback=True,
                  rect=[808, 384, 420, 28])
        self.assertEqual(page.text("item-name"), "Bottle of Tarkovskaya vodka")
        self.assertIn("beside the cursor", page.text("reading"))

    def test_without_the_bridge_the_matching_can_be_tried(self):
        page = self.open("/overlay/flea", bridge=False)
        page.wait_js("!document.getElementById('demo').hidden")
        page.js("(() => { const t = document.getElementById('demo-text'); t.value = 'Ophtha|moscope';"
                " t.dispatchEvent(new Event('input')); return true; })()")
        self.assertEqual(page.text("item-name"), "Ophthalmoscope")
        self.assertFalse(page.hidden("card"))


if __name__ == "__main__":
    if GI_MISSING:
        print(f"skipped: WebKitGTK from Python unavailable: {GI_MISSING}")
        sys.exit(77)  # CTest's SKIP_RETURN_CODE
    unittest.main(verbosity=2)
