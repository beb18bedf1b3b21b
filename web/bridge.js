// The one place that knows how the desktop shell's page bridge looks.
// Both pages go through window.pellora; in a plain browser it reports that no
// bridge is there and every call rejects with a clear message.
(function () {
  "use strict";

  const NO_BRIDGE = "Not running inside the Pellora desktop app (no page bridge).";

  function bridge() {
    return window.__PELLORA__ || null;
  }

  function available() {
    const b = bridge();
    return !!(b && b.core && typeof b.core.invoke === "function");
  }

  // Resolves with the command's JSON result; rejects with an Error whose message
  // is the shell's error text.
  async function invoke(command, args) {
    if (!available()) throw new Error(NO_BRIDGE);
    try {
      return await bridge().core.invoke(command, args === undefined ? {} : args);
    } catch (error) {
      throw error instanceof Error ? error : new Error(String(error));
    }
  }

  // handler(payload) with the event's parsed JSON payload; the shell hands its
  // listeners an envelope {event, id, payload}. Resolves with a function that
  // stops listening.
  async function listen(name, handler) {
    const b = bridge();
    if (!b || !b.event || typeof b.event.listen !== "function") throw new Error(NO_BRIDGE);
    return b.event.listen(name, (envelope) => {
      const payload = envelope ? envelope.payload : null;
      handler(payload);
      report(name, payload);
    });
  }

  // The dev service can keep a log of what the pages received and showed, for
  // tests and latency figures; other services answer 404 and nothing is sent.
  const eventLog = fetch("/dev/events", { method: "GET" })
    .then((response) => response.status === 204)
    .catch(() => false);

  function report(event, payload) {
    const entry = JSON.stringify({ page: location.pathname, event, payload, time: Date.now() });
    eventLog.then((on) => {
      if (on) fetch("/dev/events", { method: "POST", body: entry }).catch(() => {});
    });
  }

  window.pellora = { available, invoke, listen, report, NO_BRIDGE };
})();
