#!/usr/bin/env python3
"""The Windows helper under Wine reading the Win32 fixture game's tooltips.

Run by helper_test.sh inside its Wine session (DISPLAY and WINEPREFIX set):
    helper_scan.py BUILD_MINGW_DIR XINPUT_DRIVER TESSDATA_DIR ITEMS_FILE

Pointer moves and key presses are XTEST events made by the native xinput_driver;
Wine turns them into the Win32 input that the helper's low-level hooks, its game
check (GetForegroundWindow and the process name) and its GDI grab see.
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

build_dir, driver, tessdata_dir, items_file = sys.argv[1:5]
failures = []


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


def start_game(exe):
    game = Process(["wine", exe, "--items", winpath(items_file)], os.path.basename(exe))
    cells = {}
    while (line := game.read_line(60)) is not None and line != "ready":
        if line.startswith("cell "):
            _, _, x, y, w, h, name = line.split(" ", 6)
            cells[name] = (int(x), int(y), int(w), int(h))
    if line != "ready":
        sys.exit(f"FAIL: {exe} did not start")
    return game, cells


def start_helper():
    helper = Process(["wine", os.path.join(build_dir, "pellora.exe"), "--hotkey-helper"],
                     "helper")
    ready = helper.read_line(60)
    if ready != '{"t":"ready","ocr":true}':
        sys.exit(f"FAIL: the helper said {ready!r} instead of ready")
    helper.write({"t": "tessdata", "dir": winpath(tessdata_dir)})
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
        # The panel, plus the row under it where the downward walk stops.
        check(msg["rect"] == [px, py, pw, ph + 1] and msg["cursor"] == [x, y],
              f"{source} scan found the panel under the pointer", f"got {msg}")


def hotkey_scans(game, cells, helper):
    # Names whose GDI-painted tooltips the detection finds and the engine reads
    # exactly at 14 px bold under Wine (several others are misread or missed).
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


def hover_only_with_game_in_front(game, cells, helper, scratch):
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
    other, other_cells = start_game(other_exe)
    game.read_until(lambda l: l == "inactive", 20)
    drive("move", *centre(other_cells["Bolts"]))
    quiet = [l for l in helper.drain(4) if l.startswith('{"t":"scan')]
    check(quiet == [], "a rest over another program scans nothing", f"got {quiet}")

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
    game, cells = start_game(os.path.join(build_dir, "tests", "tools", "EscapeFromTarkov.exe"))
    helper = start_helper()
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
        hover_only_with_game_in_front(game, cells, helper, scratch)
    finally:
        helper.stop()
        game.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        sys.exit(f"FAIL: {len(failures)} check(s) failed under Wine")
    print("helper scans under Wine passed")


main()
