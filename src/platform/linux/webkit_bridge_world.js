// Runs in the shell's own script world, which page scripts cannot reach. It
// carries what this frame's bridge posts to the shell together with the
// frame's own origin, and hands the shell's replies and events to the page side.
(() => {
    const channel = window.webkit.messageHandlers.pellora;
    const top_level = window === window.top;
    const send = (text) => window.dispatchEvent(new CustomEvent("__pellora_message", {detail: text}));

    window.addEventListener("__pellora_post", (e) => {
        if (typeof e.detail !== "string") return;
        let message;
        try {
            message = JSON.parse(e.detail);
        } catch {
            return;
        }
        if (!message || typeof message !== "object") return;
        // Only a window's top-level document starts a new page for the shell.
        if (message.kind === "hello" && !top_level) return;
        const refused = (error) => {
            if (message.kind === "call")
                send(JSON.stringify({kind: "reply", id: message.id, ok: false, error: String(error)}));
        };
        // The document's security origin: "null" for a sandboxed frame, whatever its address.
        channel.postMessage({origin: self.origin, message: e.detail}).then(
            (reply) => {
                if (typeof reply === "string") send(reply);
            },
            refused);
    });

    Object.defineProperty(globalThis, "__pellora_receive", {
        value: send,
        writable: false,
        configurable: false,
    });
})();
