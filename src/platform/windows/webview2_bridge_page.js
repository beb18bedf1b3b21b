// What page scripts see as window.__PELLORA__ on WebView2. Calls are posted to
// the shell as web messages; the engine tells the shell which document posted
// them, so nothing the page passes here decides who is calling.
(() => {
    if (Object.prototype.hasOwnProperty.call(window, "__PELLORA__")) return;
    const webview = window.chrome && window.chrome.webview;
    // Taken now, so later page code cannot break the bridge by replacing them.
    const post = webview ? webview.postMessage.bind(webview) : null;
    const listen_host = webview ? webview.addEventListener.bind(webview) : null;
    const freeze = Object.freeze;
    // The engine hands the shell messages of the top-level document only.
    const top_level = window === window.top;

    const pending = new Map();
    const handlers = new Map();
    // Call ids start at a random point in every document, so a late reply meant
    // for the page before this one never matches a call of this one.
    const start = new Uint32Array(1);
    window.crypto.getRandomValues(start);
    let next_id = start[0] * 4096 + 1;  // below 2^44: exact as a JSON number

    if (post && top_level) {
        listen_host("message", (e) => {
            const message = e.data;
            if (!message || typeof message !== "object") return;
            if (message.kind === "reply") {
                const call = pending.get(message.id);
                if (!call) return;
                pending.delete(message.id);
                if (message.ok) call.resolve(message.value);
                else call.reject(message.error);
            } else if (message.kind === "event") {
                for (const [id, entry] of handlers) {
                    if (entry.event !== message.event) continue;
                    try {
                        entry.handler({event: message.event, id, payload: message.payload});
                    } catch (error) {
                        console.error(error);
                    }
                }
            }
        });
        // First message of this document: the listeners of the one before it go.
        post({kind: "hello"});
    }

    function invoke(cmd, args) {
        return new Promise((resolve, reject) => {
            if (!post || !top_level) {
                reject("command not allowed from a frame");
                return;
            }
            // As the shell would answer it: arguments are an object or nothing.
            if (args !== undefined && args !== null &&
                (typeof args !== "object" || Array.isArray(args))) {
                reject("command arguments must be a JSON object");
                return;
            }
            const id = next_id++;
            try {
                post({kind: "call", id, cmd: String(cmd), args: args == null ? {} : args});
            } catch (error) {
                reject(String(error));
                return;
            }
            pending.set(id, {resolve, reject});
        });
    }

    async function listen(event, handler) {
        if (typeof handler !== "function") throw "event handler must be a function";
        const id = await invoke("shell:event.listen", {event: String(event)});
        handlers.set(id, {event: String(event), handler});
        return () => {
            if (!handlers.delete(id)) return Promise.resolve(null);
            return invoke("shell:event.unlisten", {event: String(event), eventId: id});
        };
    }

    Object.defineProperty(window, "__PELLORA__", {
        value: freeze({
            core: freeze({invoke}),
            event: freeze({listen}),
            app: freeze({
                getName: () => invoke("shell:app.name", {}),
                getVersion: () => invoke("shell:app.version", {}),
            }),
        }),
        writable: false,
        configurable: false,
        enumerable: false,
    });
})();
