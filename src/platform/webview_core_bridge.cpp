// WebviewCore, its page bridge: messages from pages, their answers, and events
// to listening pages (the windows and the loop are in webview_core.cpp).
#include "platform/bridge_messages.hpp"
#include "platform/webview_core.hpp"

namespace pellora::embedded {
extern const std::string_view webview_bridge_page_js;
}  // namespace pellora::embedded

namespace pellora::platform {

std::string bridge_page_script(std::string_view engine_connect) {
    // The page script is a function of the engine's connect function.
    std::string script(embedded::webview_bridge_page_js);
    script.append("(").append(engine_connect).append(");\n");
    return script;
}

void WebviewCore::page_message(const std::string& label, std::string origin,
                               std::string_view message_json, PageAnswer answer) {
    auto message = decode_page_message(message_json);
    if (!message) return;  // nothing to answer: no call id
    if (message->kind == PageMessage::Kind::document_started) {
        // The page that listened is gone; its successor registers afresh.
        listeners_.clear(label);
        return;
    }
    const std::uint64_t key = next_waiting_++;
    waiting_.emplace(key, Waiting{message->id, std::move(answer)});
    // On the loop thread an answer goes out at once, ahead of any event emitted
    // after it; from other threads it is queued. A closed loop means the shell
    // has ended: nothing is answered then. (A late answer for a page that has
    // gone meets a new document whose call numbers never match it.)
    const desktop::Reply reply(
        [this, key, loop = loop_, loop_thread = loop_thread_](desktop::CommandOutcome outcome) {
            auto task = [this, key, outcome = std::move(outcome)] { answer_waiting(key, outcome); };
            if (std::this_thread::get_id() != loop_thread)
                loop->post(std::move(task));
            else if (!loop->closed())
                task();
        });
    answer_call(*this, hooks_, config_.grants, listeners_, info_, label,
                {std::move(origin), std::move(message->command), std::move(message->args)}, reply);
}

void WebviewCore::answer_waiting(std::uint64_t key, const desktop::CommandOutcome& outcome) {
    if (auto waiting = waiting_.extract(key))
        waiting.mapped().answer(reply_message(waiting.mapped().call_id, outcome));
}

Result<> WebviewCore::emit_all(std::string_view event, const std::string& payload_json) {
    return emit(std::nullopt, event, payload_json);
}

Result<> WebviewCore::emit_to(std::string_view label, std::string_view event,
                              const std::string& payload_json) {
    return emit(std::string(label), event, payload_json);
}

// The one way events leave for the pages.
Result<> WebviewCore::emit(std::optional<std::string> label, std::string_view event,
                           const std::string& payload_json) {
    if (!valid_event_name(event)) return fail("invalid event name \"" + std::string(event) + "\"");
    auto message = event_message(event, payload_json);
    if (!message) return fail("the payload of " + std::string(event) + " is not JSON");
    auto task = [this, label = std::move(label), event = std::string(event),
                 message = std::move(*message)] { deliver(label, event, message); };
    if (on_loop_thread()) {
        task();
    } else if (!loop_->post(std::move(task))) {
        return fail("the shell has ended");
    }
    return {};
}

void WebviewCore::deliver(const std::optional<std::string>& label, const std::string& event,
                          const std::string& message) {
    windows_.for_each([&](const std::string& name, EngineWindow& window) {
        if ((!label || *label == name) && listeners_.listens(name, event))
            (void)window.post_to_page(message);
    });
}

}  // namespace pellora::platform
