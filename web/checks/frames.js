// Shows what the shell answered this document; the top page also loads itself
// into a frame from the service's other loopback name, a different origin.
(() => {
  const result = document.getElementById("result");
  const bridge = window.__PELLORA__;
  if (!bridge) {
    result.textContent = "no bridge";
  } else {
    bridge.app.getVersion().then(
      (version) => { result.textContent = "allowed: version " + version; },
      (error) => { result.textContent = "refused: " + error; });
  }
  const frame = document.getElementById("frame");
  if (window !== window.top) {
    frame.remove();
    return;
  }
  const other = location.hostname === "localhost" ? "127.0.0.1" : "localhost";
  frame.src = location.protocol + "//" + other + (location.port ? ":" + location.port : "") +
      location.pathname;
})();
