// The bridge page script (src/webview/webview_bridge_page.js) with each engine's
// part put in as the shell puts it, run in a fresh script context: what it posts
// to the shell, how it settles calls from the shell's replies and hands events
// on, and (WebView2) that a frame gets refusals, never a channel. On WebView2 the
// engine's chrome.webview is a stand-in; on WebKitGTK the shell's own script
// world is, speaking the same DOM events the real one does. The engines
// themselves cannot run here.
// Run: node --test tests/web
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const src = path.join(__dirname, "..", "..", "src");
const page = fs.readFileSync(path.join(src, "webview", "webview_bridge_page.js"), "utf8");
// The shell's limits as it hands them to the script (webview/bridge_limits.cpp;
// webview_core_test checks that the script carries exactly these).
const limits = {
  maxMessage: 1048576,
  tooLarge: "a call may carry at most 1 MiB",
  notAnObject: "command arguments must be a JSON object",
  noChannel: "command not allowed from a frame",
};
// As the shell composes it (webview/webview_core_bridge.cpp).
const script = (connect) =>
  page + "(" + fs.readFileSync(path.join(src, "platform", connect), "utf8") + ", " +
  JSON.stringify(limits) + ");\n";
const scripts = {
  webview2: script(path.join("windows", "webview2_bridge_connect.js")),
  webkit: script(path.join("linux", "webkit_bridge_connect.js")),
};

function context() {
  return vm.createContext({ console, crypto: require("node:crypto").webcrypto, TextEncoder });
}

// A WebView2 document with the bridge script run at its start, as the engine runs it.
function webview2Document({ topLevel = true } = {}) {
  const posted = [];
  const listeners = [];
  const webview = {
    postMessage(message) {
      // The engine carries JSON: what cannot be written as JSON throws here.
      posted.push(JSON.parse(JSON.stringify(message)));
    },
    addEventListener(type, listener) {
      if (type === "message") listeners.push(listener);
    },
  };
  const c = context();
  c.window = c;
  c.top = topLevel ? c : {};
  c.chrome = { webview };
  vm.runInContext(scripts.webview2, c);
  const shellSays = (data) => listeners.forEach((listener) => listener({ data }));
  return { bridge: c.__PELLORA__, posted, shellSays, context: c, window: c, source: scripts.webview2 };
}

// A WebKitGTK document: the page world's window is a DOM event target, and the
// shell's world takes what the bridge posts and hands back what the shell sends.
function webkitDocument() {
  const posted = [];
  const c = context();
  const win = new EventTarget();
  win.crypto = c.crypto;
  c.window = win;
  c.EventTarget = EventTarget;
  c.CustomEvent = CustomEvent;
  // What the shell's world sees: the text of each message, as the real one relays it.
  win.addEventListener("__pellora_post", (e) => posted.push(JSON.parse(e.detail)));
  vm.runInContext(scripts.webkit, c);
  const shellSays = (data) =>
    win.dispatchEvent(new CustomEvent("__pellora_message", { detail: JSON.stringify(data) }));
  return { bridge: win.__PELLORA__, posted, shellSays, context: c, window: win, source: scripts.webkit };
}

const engines = { webview2: webview2Document, webkit: webkitDocument };
const settle = (promise) => promise.then((value) => ["ok", value], (error) => ["err", error]);
// Copied out of the document's own objects, so they compare as plain values.
const plain = (value) => JSON.parse(JSON.stringify(value));

for (const [engine, open] of Object.entries(engines)) {
  test(`${engine}: a new document first tells the shell it started`, () => {
    const { posted } = open();
    assert.deepEqual(posted, [{ kind: "hello" }]);
  });

  test(`${engine}: calls are posted with an id and settled by the shell's reply of that id`, async () => {
    const { bridge, posted, shellSays } = open();
    const first = settle(bridge.core.invoke("flea_get_settings", { a: [1] }));
    const second = settle(bridge.core.invoke("flea_scan_now"));
    const id = posted[1].id;
    assert.ok(Number.isSafeInteger(id) && id > 0);
    assert.deepEqual(posted.slice(1), [
      { kind: "call", id, cmd: "flea_get_settings", args: { a: [1] } },
      { kind: "call", id: id + 1, cmd: "flea_scan_now", args: {} },
    ]);
    shellSays({ kind: "reply", id: id + 1, ok: false, error: "command not allowed" });
    shellSays({ kind: "reply", id: id + 99, ok: true, value: "for nobody" });
    shellSays("not an object");
    shellSays({ kind: "reply", id, ok: true, value: { enabled: true } });
    assert.deepEqual(plain(await first), ["ok", { enabled: true }]);
    assert.deepEqual(await second, ["err", "command not allowed"]);
  });

  test(`${engine}: arguments that are not an object are refused before anything is posted`, async () => {
    const { bridge, posted } = open();
    for (const args of [[1], "text", 3, true]) {
      assert.deepEqual(await settle(bridge.core.invoke("c", args)),
        ["err", "command arguments must be a JSON object"]);
    }
    const cyclic = {};
    cyclic.self = cyclic;
    const [outcome] = await settle(bridge.core.invoke("c", cyclic));
    assert.equal(outcome, "err");
    void settle(bridge.core.invoke("c", null));
    assert.deepEqual(posted.slice(1), [{ kind: "call", id: posted[1].id, cmd: "c", args: {} }]);
  });

  test(`${engine}: a call over 1 MiB, counted in UTF-8, is refused before anything is posted`, async () => {
    const { bridge, posted } = open();
    const tooLarge = [{ text: "a".repeat(1048576) }, { text: "\u20ac".repeat(350000) }];
    for (const args of tooLarge) {
      assert.deepEqual(await settle(bridge.core.invoke("c", args)),
        ["err", "a call may carry at most 1 MiB"]);
    }
    // Under the cap in bytes, though three times its length in UTF-16 units is not.
    void settle(bridge.core.invoke("c", { text: "a".repeat(1000000) }));
    assert.equal(posted.length, 2);
    assert.equal(posted[1].args.text.length, 1000000);
  });

  test(`${engine}: events reach the listeners of their name until they stop listening`, async () => {
    const { bridge, posted, shellSays } = open();
    const seen = [];
    const listening = bridge.event.listen("flea:scan", (event) => seen.push(plain(event)));
    const id = posted[1].id;
    assert.deepEqual(posted[1], { kind: "call", id, cmd: "shell:event.listen", args: { event: "flea:scan" } });
    shellSays({ kind: "reply", id, ok: true, value: 7 });
    const unlisten = await listening;
    shellSays({ kind: "event", event: "flea:hide", payload: null });
    shellSays({ kind: "event", event: "flea:scan", payload: { text: "M855" } });
    assert.deepEqual(seen, [{ event: "flea:scan", id: 1, payload: { text: "M855" } }]);
    void unlisten();
    // The shell is told the number it gave the listener.
    assert.deepEqual(posted[2], {
      kind: "call", id: id + 1, cmd: "shell:event.unlisten", args: { event: "flea:scan", eventId: 7 } });
    shellSays({ kind: "event", event: "flea:scan", payload: 2 });
    assert.equal(seen.length, 1);
  });

  test(`${engine}: an event the shell sends before its answer to the listen call is not lost`, async () => {
    // The shell may send an event as soon as it has the listener, and the event
    // can reach the page ahead of the listen call's answer.
    const { bridge, posted, shellSays } = open();
    const seen = [];
    for (let round = 0; round < 20; round++) {
      const name = `test:round${round}`;
      const listening = bridge.event.listen(name, (event) => seen.push(event.payload));
      const call = posted[posted.length - 1];
      assert.equal(call.cmd, "shell:event.listen");
      shellSays({ kind: "event", event: name, payload: round });
      shellSays({ kind: "reply", id: call.id, ok: true, value: round + 1 });
      await listening;
    }
    assert.deepEqual(seen, [...Array(20).keys()]);
  });

  test(`${engine}: a refused listen takes its handler away again`, async () => {
    const { bridge, posted, shellSays } = open();
    const seen = [];
    const listening = settle(bridge.event.listen("flea:scan", (event) => seen.push(event.payload)));
    shellSays({ kind: "reply", id: posted[1].id, ok: false, error: "command not allowed in window \"x\"" });
    assert.deepEqual(await listening, ["err", "command not allowed in window \"x\""]);
    shellSays({ kind: "event", event: "flea:scan", payload: 1 });
    assert.deepEqual(seen, []);
    assert.deepEqual(await settle(bridge.event.listen("flea:scan", "not a function")),
      ["err", "event handler must be a function"]);
    assert.equal(posted.length, 2);
  });

  test(`${engine}: a late reply for the document before is not taken for this one's call`, async () => {
    // The shell answers some calls later; by then the window may hold a new document.
    const before = open();
    void settle(before.bridge.core.invoke("updater:check"));
    const late = before.posted[1];
    const now = open();
    const call = settle(now.bridge.core.invoke("flea_get_settings"));
    assert.notEqual(now.posted[1].id, late.id);
    now.shellSays({ kind: "reply", id: late.id, ok: true, value: "for the page before" });
    now.shellSays({ kind: "reply", id: now.posted[1].id, ok: true, value: "for this page" });
    assert.deepEqual(await call, ["ok", "for this page"]);
  });

  test(`${engine}: the page cannot replace the bridge, and a second run changes nothing`, () => {
    const { bridge, context: c, window: w, posted, source } = open();
    assert.throws(() => { "use strict"; w.__PELLORA__ = {}; });
    assert.equal(w.__PELLORA__, bridge);
    assert.ok(Object.isFrozen(bridge.core));
    vm.runInContext(source, c);
    assert.equal(w.__PELLORA__, bridge);
    assert.deepEqual(posted, [{ kind: "hello" }]);
  });
}

test("webview2: in a frame every call is refused and nothing is posted", async () => {
  const { bridge, posted } = webview2Document({ topLevel: false });
  assert.deepEqual(await settle(bridge.app.getVersion()), ["err", "command not allowed from a frame"]);
  assert.deepEqual(posted, []);
});
