// Windows virtual-key codes for browser key presses, and the names the main page
// shows for them. Works in the page (window.PelloraKeys) and in Node (require).
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PelloraKeys = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  // By KeyboardEvent.key: keys whose meaning does not depend on where they sit.
  // The keypad's keys with Num Lock off come here too (key "End" for code
  // "Numpad1"), and get the main block's codes, as Windows reports them.
  const BY_KEY = {
    Backspace: 0x08, Tab: 0x09, Clear: 0x0c, Enter: 0x0d, Pause: 0x13, CapsLock: 0x14,
    " ": 0x20, PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24,
    ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
    PrintScreen: 0x2c, Insert: 0x2d, Delete: 0x2e, Help: 0x2f, ContextMenu: 0x5d,
    NumLock: 0x90, ScrollLock: 0x91,
  };

  // By KeyboardEvent.code: the keypad's operators and the punctuation keys, named
  // by position as Windows' OEM codes are on a US layout.
  const BY_CODE = {
    NumpadMultiply: 0x6a, NumpadAdd: 0x6b, NumpadComma: 0x6c, NumpadSubtract: 0x6d,
    NumpadDecimal: 0x6e, NumpadDivide: 0x6f, NumpadEnter: 0x0d,
    Semicolon: 0xba, Equal: 0xbb, Comma: 0xbc, Minus: 0xbd, Period: 0xbe, Slash: 0xbf,
    Backquote: 0xc0, BracketLeft: 0xdb, Backslash: 0xdc, BracketRight: 0xdd, Quote: 0xde,
    IntlBackslash: 0xe2,
  };

  const MODIFIER_KEYS = new Set([
    "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper", "Fn", "FnLock", "Symbol",
  ]);

  const NAMES = {
    0x08: "Backspace", 0x09: "Tab", 0x0c: "Clear", 0x0d: "Enter", 0x13: "Pause",
    0x14: "Caps Lock", 0x1b: "Esc", 0x20: "Space", 0x21: "Page Up", 0x22: "Page Down",
    0x23: "End", 0x24: "Home", 0x25: "Left", 0x26: "Up", 0x27: "Right", 0x28: "Down",
    0x2c: "Print Screen", 0x2d: "Insert", 0x2e: "Delete", 0x2f: "Help", 0x5d: "Menu",
    0x6a: "Num *", 0x6b: "Num +", 0x6c: "Num ,", 0x6d: "Num -", 0x6e: "Num .", 0x6f: "Num /",
    0x90: "Num Lock", 0x91: "Scroll Lock",
    0xba: ";", 0xbb: "=", 0xbc: ",", 0xbd: "-", 0xbe: ".", 0xbf: "/", 0xc0: "`",
    0xdb: "[", 0xdc: "\\", 0xdd: "]", 0xde: "'", 0xe2: "\\ (102nd key)",
  };

  // Modifier keys alone never make a scan key; the press that follows them does.
  function isModifier(event) {
    return MODIFIER_KEYS.has(event.key) ||
      /^(Shift|Control|Alt|Meta|OS)(Left|Right)$/.test(event.code || "");
  }

  // The virtual-key code of a keydown's {code, key}, or null when the key has none.
  function virtualKey(event) {
    const code = event.code || "";
    const key = event.key || "";
    let m;
    if ((m = /^F([1-9]|1[0-9]|2[0-4])$/.exec(code))) return 0x6f + Number(m[1]);
    const known = (table, name) => Object.prototype.hasOwnProperty.call(table, name);
    // With Num Lock off the keypad's keys are navigation keys.
    if (code.startsWith("Numpad") && known(BY_KEY, key)) return BY_KEY[key];
    if ((m = /^Numpad([0-9])$/.exec(code))) return 0x60 + Number(m[1]);
    // Letters follow the layout, as on Windows; a key whose layout gives no Latin
    // letter keeps its position's.
    if (/^[a-z]$/i.test(key)) return key.toUpperCase().charCodeAt(0);
    if ((m = /^Key([A-Z])$/.exec(code))) return m[1].charCodeAt(0);
    // The top row gives its digit whatever the layout puts on it unshifted.
    if ((m = /^Digit([0-9])$/.exec(code))) return 0x30 + Number(m[1]);
    if (known(BY_CODE, code)) return BY_CODE[code];
    if (known(BY_KEY, key)) return BY_KEY[key];
    return null;
  }

  // The name shown for a virtual-key code; "" when there is none.
  function keyName(vk) {
    if (vk >= 0x70 && vk <= 0x87) return "F" + (vk - 0x6f);
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5a)) return String.fromCharCode(vk);
    if (vk >= 0x60 && vk <= 0x69) return "Num " + (vk - 0x60);
    return NAMES[vk] || "";
  }

  return { virtualKey, isModifier, keyName };
});
