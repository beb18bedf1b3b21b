// Runs in the shell's own script world, which page scripts cannot reach. It
// carries what this frame's bridge posts to the shell together with the
// frame's own origin, and hands the shell's replies and events to the page side.
// `allowed` lists the origins that may call from this window (null: the shell
// decides each call); `limits` are the shell's (webview/bridge_limits.hpp): the
// largest message it reads, the refusals and how a call's number is read. A call
// outside them is answered here, unread, and never costs the shell anything.
((allowed, limits) => {
    const channel = window.webkit.messageHandlers.pellora;
    const top_level = window === window.top;
    const send = (text) => window.dispatchEvent(new CustomEvent("__pellora_message", {detail: text}));
    const call_head = new RegExp(limits.callHead);
    // Measured as it would cross, in UTF-8 bytes (a UTF-16 unit is 1 to 3 of
    // them), and never encoded past the limit.
    const encoder = new TextEncoder();
    let room = null;
    const too_large = (text) => {
        if (text.length > limits.maxMessage) return true;
        if (text.length * 3 <= limits.maxMessage) return false;
        room = room || new Uint8Array(limits.maxMessage + 4);
        const {read, written} = encoder.encodeInto(text, room);
        return read < text.length || written > limits.maxMessage;
    };
    const [refused_start, refused_end] = limits.originRefusal;
    const refuse_unread = (text, error) => {
        const head = call_head.exec(text.slice(0, limits.callHeadBytes));
        // Later, as the shell's answers come: the page records its call after posting it.
        if (head) Promise.resolve().then(() => send(JSON.stringify({kind: "reply", id: Number(head[1]), ok: false, error})));
    };

    window.addEventListener("__pellora_post", (e) => {
        if (typeof e.detail !== "string") return;
        // The document's security origin: "null" for a sandboxed frame, whatever its address.
        const origin = self.origin;
        if (allowed && !allowed.includes(origin))
            return refuse_unread(e.detail, refused_start + origin + refused_end);
        if (too_large(e.detail)) return refuse_unread(e.detail, limits.tooLarge);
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
        channel.postMessage({origin, message: e.detail}).then(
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
})
