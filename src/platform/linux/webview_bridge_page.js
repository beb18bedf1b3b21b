// What page scripts see as window.__PELLORA__. Calls leave through a DOM event
// to the shell's own script world, which stamps them with this frame's origin;
// nothing the page passes here decides who is calling.
(() => {
    if (Object.prototype.hasOwnProperty.call(window, "__PELLORA__")) return;
    // Taken now, so later page code cannot break the bridge by replacing them.
    const Event = CustomEvent;
    const dispatch = EventTarget.prototype.dispatchEvent;
    const listen_dom = EventTarget.prototype.addEventListener;
    const parse = JSON.parse;
    const stringify = JSON.stringify;
    const freeze = Object.freeze;

    const pending = new Map();
    const handlers = new Map();
    let next_id = 1;

    listen_dom.call(window, "__pellora_reply", (e) => {
        const reply = parse(e.detail);
        const call = pending.get(reply.id);
        if (!call) return;
        pending.delete(reply.id);
        if (reply.ok) call.resolve(reply.value);
        else call.reject(reply.error);
    });

    listen_dom.call(window, "__pellora_event", (e) => {
        const message = parse(e.detail);
        for (const [id, entry] of handlers) {
            if (entry.event !== message.event) continue;
            try {
                entry.handler({event: message.event, id, payload: message.payload});
            } catch (error) {
                console.error(error);
            }
        }
    });

    function invoke(cmd, args) {
        return new Promise((resolve, reject) => {
            const id = next_id++;
            let text;
            try {
                text = stringify({id, cmd: String(cmd), args: args === undefined ? {} : args});
            } catch (error) {
                reject(String(error));
                return;
            }
            pending.set(id, {resolve, reject});
            dispatch.call(window, new Event("__pellora_invoke", {detail: text}));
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
