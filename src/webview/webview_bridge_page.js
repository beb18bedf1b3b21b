// What page scripts see as window.__PELLORA__, on every engine. The engine's
// own few lines come in as `connect`: given the function that takes the
// shell's messages, it returns the function that posts one to the shell, or
// null where this document has no channel. `limits` are the shell's own
// (webview/bridge_limits.hpp): the largest call and the refusals' texts. Who is
// calling is the engine's to say, never anything the page passes here.
((connect, limits) => {
    if (Object.prototype.hasOwnProperty.call(window, "__PELLORA__")) return;
    // Taken now, so later page code cannot break the bridge by replacing them.
    const freeze = Object.freeze;
    const is_array = Array.isArray;
    const log_error = console.error.bind(console);
    const stringify = JSON.stringify;
    const utf8 = new TextEncoder();
    const max_message = limits.maxMessage;

    const pending = new Map();   // call number -> its promise's settlers
    const handlers = new Map();  // handler number -> {event, handler}
    // Call numbers start at a random point in every document, so a late reply
    // meant for the page before this one never matches a call of this one.
    const start = new Uint32Array(1);
    window.crypto.getRandomValues(start);
    let next_call = start[0] * 4096 + 1;  // below 2^44: exact as a JSON number
    let next_handler = 1;

    function receive(message) {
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
                    log_error(error);
                }
            }
        }
    }

    const post = connect(receive);
    // First message of this document: the listeners of the one before it go.
    if (post) post({kind: "hello"});

    function invoke(cmd, args) {
        return new Promise((resolve, reject) => {
            if (!post) {
                reject(limits.noChannel);
                return;
            }
            // As the shell would answer it: arguments are an object or nothing.
            if (args !== undefined && args !== null && (typeof args !== "object" || is_array(args))) {
                reject(limits.notAnObject);
                return;
            }
            const id = next_call++;
            const message = {kind: "call", id, cmd: String(cmd), args: args == null ? {} : args};
            try {
                // Counted as sent; a UTF-16 unit is at most 3 bytes, so most calls need no count.
                const text = stringify(message);
                if (text.length * 3 > max_message && utf8.encode(text).length > max_message) {
                    reject(limits.tooLarge);
                    return;
                }
                post(message);
            } catch (error) {
                reject(String(error));
                return;
            }
            pending.set(id, {resolve, reject});
        });
    }

    function listen(event, handler) {
        if (typeof handler !== "function") return Promise.reject("event handler must be a function");
        const name = String(event);
        // In place before the shell is asked: the shell may send the event as
        // soon as it has the listener, ahead of its answer.
        const id = next_handler++;
        handlers.set(id, {event: name, handler});
        return invoke("shell:event.listen", {event: name}).then(
            (listener) => () => {
                if (!handlers.delete(id)) return Promise.resolve(null);
                return invoke("shell:event.unlisten", {event: name, eventId: listener});
            },
            (error) => {
                handlers.delete(id);
                throw error;
            });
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
})
