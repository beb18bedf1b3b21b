// Runs in the shell's own script world, which page scripts cannot reach. It
// stamps every call with this frame's own origin, relays the shell's replies,
// and hands events over to the page side.
(() => {
    const channel = window.webkit.messageHandlers.pellora;
    const send = (name, text) => window.dispatchEvent(new CustomEvent(name, {detail: text}));

    window.addEventListener("__pellora_invoke", (e) => {
        if (typeof e.detail !== "string") return;
        let request;
        try {
            request = JSON.parse(e.detail);
        } catch {
            return;
        }
        const id = request.id;
        const settle = (reply) => send("__pellora_reply", JSON.stringify({...reply, id}));
        // The document's security origin: "null" for a sandboxed frame, whatever its address.
        const message = {origin: self.origin, cmd: request.cmd, args: request.args};
        channel.postMessage(JSON.stringify(message)).then(
            (text) => settle(JSON.parse(text)),
            (error) => settle({ok: false, error: String(error)}));
    });

    Object.defineProperty(globalThis, "__pellora_deliver", {
        value: (text) => send("__pellora_event", text),
        writable: false,
        configurable: false,
    });
})();
