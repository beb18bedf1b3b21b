#!/usr/bin/env python3
"""The Windows helper under Wine reading the Win32 fixture game's tooltips.

Run by helper_test.sh inside its Wine session (DISPLAY and WINEPREFIX set):
    helper_scan.py BUILD_MINGW_DIR NATIVE_BUILD_DIR TESSDATA_DIR ITEMS_FILE

Pointer moves and key presses are XTEST events made by the native xinput_driver;
Wine turns them into the Win32 input that the helper's low-level hooks, its game
check (GetForegroundWindow and the process name) and its GDI grab see.

First the native helper reads every item's name from the X11 fixture game on the
same screen, then the Windows helper reads every one from the Win32 fixture game,
which draws the same pixels (the backdrop and the names are images from the X11
fixture's painter); both must read each tooltip alike. Both games show the busy
backdrop, the game's character screen and stash, with the small name boxes dark and
light grey in turn.
"""
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

build_dir, native_dir, tessdata_dir, items_file = sys.argv[1:5]
driver = os.path.join(native_dir, "tools", "xinput_driver")
failures = []
# The same screen on both: the Wine session's 1024 x 768, its stash on this pitch,
# each tooltip in bold at this size.
WIDTH, HEIGHT, CELL, FONT_PX = "1024", "768", "40", "14"
SCREEN = ["--cell", CELL, "--name-box", "alternate"]


def winpath(path):
    return subprocess.run(["winepath", "-w", path], check=True, capture_output=True,
                          text=True).stdout.strip()


class Process:
    """A child whose stdout lines are read on a thread, so reads can time out."""

    def __init__(self, argv, name):
        self.name = name
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def read_line(self, timeout):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            return None

    def read_until(self, wanted, timeout):
        """The first line for which wanted(line) holds, within timeout seconds."""
        end = time.monotonic() + timeout
        while (left := end - time.monotonic()) > 0:
            line = self.read_line(left)
            if line is None:
                return None
            if wanted(line):
                return line
        return None

    def drain(self, seconds):
        lines = []
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            line = self.read_line(left)
            if line is None:
                break
            lines.append(line)
        return lines

    def write(self, message):
        self.proc.stdin.write(json.dumps(message, separators=(",", ":")) + "\n")
        self.proc.stdin.flush()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def drive(*commands):
    subprocess.run([driver, *map(str, commands)], check=True, timeout=30)


def check(ok, what, detail=""):
    if ok:
        print(f"ok: {what}")
    else:
        print(f"FAIL: {what} {detail}", file=sys.stderr)
        failures.append(what)


def start_game(exe, images):
    game = Process(["wine", exe, "--items", winpath(items_file), "--name-images", winpath(images),
                    "--backdrop-image", winpath(os.path.join(images, "backdrop.bmp")), *SCREEN],
                   os.path.basename(exe))
    return game, read_cells(game, exe)


def read_cells(game, what):
    cells = {}
    while (line := game.read_line(60)) is not None and line != "ready":
        if line.startswith("cell "):
            _, _, x, y, w, h, name = line.split(" ", 6)
            cells[name] = (int(x), int(y), int(w), int(h))
    if line != "ready":
        sys.exit(f"FAIL: {what} did not start")
    return cells


def start_helper(argv, tessdata):
    helper = Process(argv, "helper")
    ready = helper.read_line(60)
    if ready != '{"t":"ready","ocr":true}':
        sys.exit(f"FAIL: the helper said {ready!r} instead of ready")
    helper.write({"t": "tessdata", "dir": tessdata})
    return helper


def centre(cell):
    x, y, w, h = cell
    return x + w // 2, y + h // 2


def tooltip_of(game, name):
    """The panel of the next tooltip the game paints for `name`."""
    line = game.read_until(lambda l: l.startswith("tooltip ") and l.endswith(" " + name), 20)
    if line is None:
        return None
    _, x, y, w, h, _ = line.split(" ", 5)
    return int(x), int(y), int(w), int(h)


def answer(helper, timeout=30):
    """The helper's next JSON line (chord lines are plain text and skipped here)."""
    line = helper.read_until(lambda l: l.startswith("{"), timeout)
    return json.loads(line) if line else None


def scan_reads(helper, game, cells, name, start_scan, source):
    x, y = centre(cells[name])
    game.drain(0.2)
    drive("move", x, y)
    tip = tooltip_of(game, name)
    check(tip is not None, f"the game painted the tooltip of {name}")
    start_scan()
    msg = answer(helper)
    ok = (msg and msg.get("t") == "scan" and msg.get("text", "").strip() == name
          and msg.get("source") == source and not msg.get("fallback"))
    check(ok, f"{source} scan reads {name!r}", f"got {msg}")
    if ok and tip:
        px, py, pw, ph = tip
        rx, ry, rw, rh = msg["rect"]
        # The panel's columns and every row of it; the walks may run on into the stash.
        check(rx == px and rw == pw and ry <= py and ry + rh >= py + ph
              and msg["cursor"] == [x, y],
              f"{source} scan found the panel under the pointer", f"got {msg}")


def read_every_name(helper, game, cells):
    """{name: what a scan asked over the pipe gave} for the tooltip of every cell."""
    readings = {}
    for name, cell in cells.items():
        drive("move", *centre(cell))
        if tooltip_of(game, name) is None:
            readings[name] = "no tooltip drawn"
            continue
        helper.write({"t": "scan"})
        msg = answer(helper) or {}
        readings[name] = ({k: msg[k] for k in ("text", "rect", "fallback")}
                          if msg.get("t") == "scan" else msg.get("reason", "no answer"))
    return readings


def linux_readings(scratch):
    """The native helper reading every name from the X11 fixture game."""
    # Under the game's name: the helper reads the screen for the shell only with the game in front.
    game_exe = os.path.join(scratch, "EscapeFromTarkov.exe")
    shutil.copy(os.path.join(native_dir, "tools", "fake_game"), game_exe)
    game = Process([game_exe, "--items", items_file,
                    "--backdrop", "busy", "--size", WIDTH, HEIGHT, *SCREEN,
                    "--font-px", FONT_PX, "--report"], "X11 fixture game")
    try:
        cells = read_cells(game, "the X11 fixture game")
        helper = start_helper([os.path.join(native_dir, "pellora"), "--hotkey-helper"],
                              tessdata_dir)
        try:
            return read_every_name(helper, game, cells)
        finally:
            helper.stop()
    finally:
        game.stop()


def compare_readings(linux, windows, scratch):
    names = [n for n in open(items_file, encoding="utf-8").read().splitlines()
             if n and not n.startswith("#")]
    # The stash holds the list's first names, as many as fit.
    check(sorted(linux) == sorted(windows) and len(linux) >= 150
          and set(linux) == set(names[:len(linux)]),
          f"both fixture games show the same first {len(linux)} names of the list",
          f"Linux {len(linux)}, Windows {len(windows)}")
    differ = [f"{n!r}: Linux {linux.get(n)} Windows {windows.get(n)}"
              for n in names if linux.get(n) != windows.get(n)]
    check(not differ, f"the Windows helper reads all {len(linux)} tooltips as the Linux helper does",
          "; ".join(differ[:5]))
    # The figure users care about, from the overlay page's own matcher.
    path = os.path.join(scratch, "windows-readings.jsonl")
    with open(path, "w", encoding="utf-8") as out:
        for name, r in windows.items():
            text = r["text"] if isinstance(r, dict) else ""
            out.write(json.dumps({"backdrop": "busy", "name": name, "text": text,
                                  "exact": text.strip() == name,
                                  "strip": isinstance(r, dict) and r["fallback"]}) + "\n")
    source = os.path.join(os.path.dirname(__file__), "..", "..")
    subprocess.run(["node", os.path.join(source, "bench", "identify_readings.js"), path],
                   check=False)


def hotkey_scans(game, cells, helper):
    names = ["Kalashnikov AK-74N 5.45x39 assault rifle",
             "HK MP5 9x19 submachine gun (Navy 3 Round Burst)"]
    scan_reads(helper, game, cells, names[0], lambda: helper.write({"t": "scan"}), "hotkey")
    # The chord: right Ctrl held, the scan key (F1 by default) pressed.
    scan_reads(helper, game, cells, names[1],
               lambda: drive("key", "down", "Control_R", "tap", "F1", "key", "up", "Control_R"),
               "hotkey")


def chords(game, helper):
    game.drain(0.5)
    drive("key", "down", "Control_R", "tap", "Up", "key", "up", "Control_R")
    check(helper.read_until(lambda l: not l.startswith("{"), 20) == "floor up",
          "right Ctrl + Up reaches the low-level keyboard hook")
    drive("key", "down", "Control_R", "tap", "b", "tap", "0", "tap", "0", "tap", "7",
          "key", "up", "Control_R")
    lines = [helper.read_line(20), helper.read_line(20)]
    check(lines == ["focus B", "toggle B 7"], "a letter and number chord", f"got {lines}")
    drive("key", "down", "Control_R", "key", "down", "F2", "key", "up", "F2",
          "key", "up", "Control_R")
    check(answer(helper, 20) == {"t": "tally", "action": "add"}, "right Ctrl + F2 adds to the tally")
    keys = [l for l in game.drain(1.5) if l.startswith("key ")]
    # Window messages name either Ctrl key VK_CONTROL; the hook sees VK_RCONTROL.
    check(keys[-4:] == ["key down 0x11", "key down 0x71", "key up 0x71", "key up 0x11"],
          "the game still receives the chord's keys", f"got {keys}")


def hover_only_with_game_in_front(game, cells, helper, scratch, images):
    helper.write({"t": "config", "enabled": True, "autoHover": True, "hoverDelayMs": 180})
    name = "IFAK individual first aid kit"
    x, y = centre(cells[name])
    game.drain(0.2)
    start = time.monotonic()
    drive("move", x, y)
    tooltip_of(game, name)
    print(f"tooltip painted {time.monotonic() - start:.3f} s after the move")
    msg = answer(helper)
    print(f"hover scan answered {time.monotonic() - start:.3f} s after the move")
    check(msg and msg.get("t") == "scan" and msg.get("source") == "hover"
          and msg.get("text", "").strip() == name, f"a rest over the game reads {name!r}",
          f"got {msg}")

    # Another program over the whole screen takes the foreground: rests start nothing.
    other_exe = os.path.join(scratch, "Notepad.exe")
    shutil.copy(os.path.join(build_dir, "tests", "tools", "EscapeFromTarkov.exe"), other_exe)
    other, other_cells = start_game(other_exe, images)
    game.read_until(lambda l: l == "inactive", 20)
    drive("move", *centre(other_cells["Bolts"]))
    quiet = [l for l in helper.drain(4) if l.startswith('{"t":"scan')]
    check(quiet == [], "a rest over another program scans nothing", f"got {quiet}")
    # Nor does a page's scan read what another program shows.
    helper.write({"t": "scan"})
    msg = answer(helper)
    while msg and msg.get("t") == "hoverLeave":
        msg = answer(helper)
    check(msg and msg.get("t") == "scanFailed" and msg.get("reason") == "noTooltip",
          "a page's scan over another program reads nothing", f"got {msg}")

    # Back to the game (the other program ends): the same kind of rest scans again.
    other.stop()
    drive("click", x, y)
    check(game.read_until(lambda l: l == "active", 20) == "active", "a click brings the game back")
    msg = answer(helper)
    while msg and msg.get("t") == "hoverLeave":
        msg = answer(helper)
    check(msg and msg.get("t") == "scan" and msg.get("source") == "hover"
          and msg.get("text", "").strip() == name,
          "with the game in front again the rest reads it", f"got {msg}")


def main():
    scratch = tempfile.mkdtemp(prefix="pellora-wine-scan-")
    linux = linux_readings(scratch)
    images = os.path.join(scratch, "names")
    subprocess.run([os.path.join(native_dir, "tools", "name_images"), "--items", items_file,
                    "--out", images, "--font-px", FONT_PX, "--name-box", "alternate",
                    "--backdrop-image", os.path.join(images, "backdrop.bmp"),
                    "--size", WIDTH, HEIGHT, "--cell", CELL], check=True)
    game, cells = start_game(os.path.join(build_dir, "tests", "tools", "EscapeFromTarkov.exe"),
                             images)
    helper = start_helper(["wine", os.path.join(build_dir, "pellora.exe"), "--hotkey-helper"],
                          winpath(tessdata_dir))
    try:
        # The hooks go live a moment after "ready": chord until one is heard.
        for _ in range(50):
            drive("key", "down", "Control_R", "tap", "Up", "key", "up", "Control_R")
            if helper.read_line(0.5) == "floor up":
                break
        else:
            sys.exit("FAIL: the helper never reported a chord")
        helper.drain(0.5)
        hotkey_scans(game, cells, helper)
        chords(game, helper)
        compare_readings(linux, read_every_name(helper, game, cells), scratch)
        hover_only_with_game_in_front(game, cells, helper, scratch, images)
    finally:
        helper.stop()
        game.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        sys.exit(f"FAIL: {len(failures)} check(s) failed under Wine")
    print("helper scans under Wine passed")


main()
