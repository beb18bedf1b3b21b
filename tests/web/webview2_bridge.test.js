// The page side of the bridge on WebView2 (src/platform/windows/webview2_bridge_page.js),
// run in a fresh script context with a stand-in for the engine's chrome.webview: what it
// posts to the shell, how it settles calls from the shell's replies and hands events on,
// and that a frame gets refusals, never a channel. The engine itself cannot run here.
// Run: node --test tests/web
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const source = fs.readFileSync(
  path.join(__dirname, "..", "..", "src", "platform", "windows", "webview2_bridge_page.js"), "utf8");

// A document with the bridge script run at its start, as the engine runs it.
function documentWithBridge({ topLevel = true } = {}) {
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
  const context = vm.createContext({ console, crypto: require("node:crypto").webcrypto });
  context.window = context;
  context.top = topLevel ? context : {};
  context.chrome = { webview };
  vm.runInContext(source, context);
  const shellSays = (data) => listeners.forEach((listener) => listener({ data }));
  return { bridge: context.__PELLORA__, posted, shellSays, context };
}

const settle = (promise) => promise.then((value) => ["ok", value], (error) => ["err", error]);

test("a new document first tells the shell it started", () => {
  const { posted } = documentWithBridge();
  assert.deepEqual(posted, [{ kind: "hello" }]);
});

test("calls are posted with an id and settled by the shell's reply of that id", async () => {
  const { bridge, posted, shellSays } = documentWithBridge();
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
  assert.deepEqual(await first, ["ok", { enabled: true }]);
  assert.deepEqual(await second, ["err", "command not allowed"]);
});

test("arguments that are not an object are refused before anything is posted", async () => {
  const { bridge, posted } = documentWithBridge();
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

test("events reach the listeners of their name until they stop listening", async () => {
  const { bridge, posted, shellSays } = documentWithBridge();
  const seen = [];
  // Copied out of the document's own objects, so they compare as plain values.
  const listening = bridge.event.listen("flea:scan", (event) => seen.push(JSON.parse(JSON.stringify(event))));
  const id = posted[1].id;
  assert.deepEqual(posted[1], { kind: "call", id, cmd: "shell:event.listen", args: { event: "flea:scan" } });
  shellSays({ kind: "reply", id, ok: true, value: 7 });
  const unlisten = await listening;
  shellSays({ kind: "event", event: "flea:hide", payload: null });
  shellSays({ kind: "event", event: "flea:scan", payload: { text: "M855" } });
  assert.deepEqual(seen, [{ event: "flea:scan", id: 7, payload: { text: "M855" } }]);
  void unlisten();
  assert.deepEqual(posted[2], {
    kind: "call", id: id + 1, cmd: "shell:event.unlisten", args: { event: "flea:scan", eventId: 7 } });
  shellSays({ kind: "event", event: "flea:scan", payload: 2 });
  assert.equal(seen.length, 1);
});

test("a late reply for the document before is not taken for this one's call", async () => {
  // The shell answers some calls later; by then the window may hold a new document.
  const before = documentWithBridge();
  void settle(before.bridge.core.invoke("updater:check"));
  const late = before.posted[1];
  const now = documentWithBridge();
  const call = settle(now.bridge.core.invoke("flea_get_settings"));
  assert.notEqual(now.posted[1].id, late.id);
  now.shellSays({ kind: "reply", id: late.id, ok: true, value: "for the page before" });
  now.shellSays({ kind: "reply", id: now.posted[1].id, ok: true, value: "for this page" });
  assert.deepEqual(await call, ["ok", "for this page"]);
});

test("in a frame every call is refused and nothing is posted", async () => {
  const { bridge, posted } = documentWithBridge({ topLevel: false });
  assert.deepEqual(await settle(bridge.app.getVersion()), ["err", "command not allowed from a frame"]);
  assert.deepEqual(posted, []);
});

test("the page cannot replace the bridge, and a second run changes nothing", () => {
  const { bridge, context, posted } = documentWithBridge();
  assert.throws(() => { "use strict"; context.__PELLORA__ = {}; });
  assert.equal(context.__PELLORA__, bridge);
  assert.ok(Object.isFrozen(bridge.core));
  vm.runInContext(source, context);
  assert.equal(context.__PELLORA__, bridge);
  assert.deepEqual(posted, [{ kind: "hello" }]);
});
