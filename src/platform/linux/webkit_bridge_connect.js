// The bridge page script's engine part on WebKitGTK: messages cross to the
// shell's own script world as DOM events; that world stamps each with this
// frame's origin and carries it to the shell, and hands back what the shell sends.
(receive) => {
    // Taken now, so later page code cannot break the bridge by replacing them.
    const Event = CustomEvent;
    const dispatch = EventTarget.prototype.dispatchEvent;
    const listen = EventTarget.prototype.addEventListener;
    const parse = JSON.parse;
    const stringify = JSON.stringify;
    listen.call(window, "__pellora_message", (e) => {
        if (typeof e.detail === "string") receive(parse(e.detail));
    });
    return (message) => dispatch.call(window, new Event("__pellora_post", {detail: stringify(message)}));
}
