// Key presses as the browser reports them must give the Windows virtual-key code
// the helper listens for, and codes must show the names the main page uses.
// Run: node --test tests/web
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");

const { virtualKey, isModifier, keyName } = require(path.join(__dirname, "..", "..", "web", "keys.js"));

// One test per row: `fn` of the row's inputs must give its last column.
function table(what, rows, fn) {
  for (const row of rows) {
    const args = row.slice(0, -1);
    const want = row[row.length - 1];
    test(`${what}(${args.map((a) => JSON.stringify(a)).join(", ")}) -> ${JSON.stringify(want)}`, () => {
      assert.equal(fn(...args), want);
    });
  }
}

// [code, key, virtual-key code or null]
const PRESSES = [
  ["F1", "F1", 112],
  ["F2", "F2", 113],
  ["F12", "F12", 123],
  ["F13", "F13", 124],
  ["F24", "F24", 135],
  ["F25", "F25", null],
  ["KeyA", "a", 65],
  ["KeyA", "A", 65],
  ["KeyZ", "z", 90],
  ["KeyQ", "a", 65], // AZERTY: the layout's letter
  ["Semicolon", "m", 77], // AZERTY's M beside L
  ["KeyQ", "й", 81], // no Latin letter: the position's
  ["Digit0", "0", 48],
  ["Digit1", "!", 49], // shifted
  ["Digit2", "é", 50], // AZERTY's top row
  ["Digit9", "9", 57],
  ["Numpad0", "0", 96],
  ["Numpad7", "7", 103],
  ["Numpad9", "9", 105],
  ["Numpad1", "End", 35], // Num Lock off
  ["Numpad0", "Insert", 45],
  ["NumpadDecimal", "Delete", 46],
  ["NumpadDecimal", ".", 110],
  ["NumpadMultiply", "*", 106],
  ["NumpadAdd", "+", 107],
  ["NumpadSubtract", "-", 109],
  ["NumpadDivide", "/", 111],
  ["NumpadEnter", "Enter", 13],
  ["Enter", "Enter", 13],
  ["Space", " ", 32],
  ["Backspace", "Backspace", 8],
  ["Tab", "Tab", 9],
  ["CapsLock", "CapsLock", 20],
  ["Pause", "Pause", 19],
  ["PageUp", "PageUp", 33],
  ["PageDown", "PageDown", 34],
  ["Home", "Home", 36],
  ["End", "End", 35],
  ["Insert", "Insert", 45],
  ["Delete", "Delete", 46],
  ["ArrowLeft", "ArrowLeft", 37],
  ["ArrowUp", "ArrowUp", 38],
  ["ArrowRight", "ArrowRight", 39],
  ["ArrowDown", "ArrowDown", 40],
  ["PrintScreen", "PrintScreen", 44],
  ["ScrollLock", "ScrollLock", 145],
  ["NumLock", "NumLock", 144],
  ["ContextMenu", "ContextMenu", 93],
  ["Backquote", "`", 192],
  ["Minus", "-", 189],
  ["Equal", "=", 187],
  ["BracketLeft", "[", 219],
  ["BracketRight", "]", 221],
  ["Backslash", "\\", 220],
  ["Quote", "'", 222],
  ["Comma", ",", 188],
  ["Period", ".", 190],
  ["Slash", "/", 191],
  ["IntlBackslash", "<", 226],
  ["MediaPlayPause", "MediaPlayPause", null],
  ["AudioVolumeUp", "AudioVolumeUp", null],
  ["BrowserBack", "BrowserBack", null],
  ["", "Unidentified", null],
  ["Lang1", "HangulMode", null],
  ["Escape", "Escape", null], // cancels a capture instead
];

table("virtualKey", PRESSES, (code, key) => virtualKey({ code, key }));

// [code, key, a modifier on its own?]
const MODIFIERS = [
  ["ShiftLeft", "Shift", true],
  ["ShiftRight", "Shift", true],
  ["ControlLeft", "Control", true],
  ["ControlRight", "Control", true],
  ["AltLeft", "Alt", true],
  ["AltRight", "AltGraph", true],
  ["MetaLeft", "Meta", true],
  ["OSLeft", "OS", true],
  ["F1", "F1", false],
  ["KeyS", "s", false],
  ["CapsLock", "CapsLock", false],
  ["Space", " ", false],
];

table("isModifier", MODIFIERS, (code, key) => isModifier({ code, key }));

// [virtual-key code, name]
const NAMES = [
  [112, "F1"],
  [123, "F12"],
  [135, "F24"],
  [136, ""],
  [65, "A"],
  [90, "Z"],
  [48, "0"],
  [57, "9"],
  [96, "Num 0"],
  [105, "Num 9"],
  [106, "Num *"],
  [13, "Enter"],
  [32, "Space"],
  [45, "Insert"],
  [37, "Left"],
  [40, "Down"],
  [192, "`"],
  [226, "\\ (102nd key)"],
  [255, ""],
  [0, ""],
];

table("keyName", NAMES, keyName);

// Every code a press can give has a name to show for it.
test("every mapped press has a name", () => {
  for (const [code, key, want] of PRESSES) {
    if (want !== null) assert.notEqual(keyName(virtualKey({ code, key })), "", `${code} ${key}`);
  }
});
