(function () {
  if (window.__pelloraExternalLinks) return;
  window.__pelloraExternalLinks = true;

  var bridge = window.__PELLORA__;
  var invoke = bridge && bridge.core && bridge.core.invoke;
  if (typeof invoke !== "function") return;

  function isExternal(text) {
    var url;
    try {
      url = new URL(text, location.href);
    } catch (e) {
      return false;
    }
    return (url.protocol === "http:" || url.protocol === "https:") &&
        url.origin !== location.origin;
  }

  function openExternal(url) {
    try {
      invoke.call(bridge.core, "open_external", { url: url });
    } catch (e) {
      // The click is already cancelled; nothing opens.
    }
  }

  document.addEventListener("click", function (event) {
    var node = event.target;
    while (node && node.tagName !== "A") node = node.parentElement;
    if (!node || !node.href || !isExternal(node.href)) return;
    event.preventDefault();
    event.stopPropagation();
    openExternal(node.href);
  }, true);

  var pageOpen = window.open;
  window.open = function (url) {
    if (url && isExternal(String(url))) {
      openExternal(String(url));
      return null;
    }
    return pageOpen.apply(this, arguments);
  };
})();
