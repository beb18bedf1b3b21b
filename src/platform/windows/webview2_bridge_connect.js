// The bridge page script's engine part on WebView2: messages travel as the
// engine's web messages, which it hands the shell for the top-level document
// only (with that document's address), so a frame gets no channel.
(receive) => {
    const webview = window.chrome && window.chrome.webview;
    if (!webview || window !== window.top) return null;
    webview.addEventListener("message", (e) => receive(e.data));
    return webview.postMessage.bind(webview);
}
