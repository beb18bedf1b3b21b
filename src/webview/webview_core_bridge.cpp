// WebviewCore, its page bridge: messages from pages, their answers, and events
// to listening pages (the windows and the loop are in webview_core.cpp).
#include <cstdio>

#include "webview/bridge_limits.hpp"
#include "webview/bridge_messages.hpp"
#include "webview/webview_core.hpp"

namespace pellora::embedded {
extern const std::string_view webview_bridge_page_js;
}  // namespace pellora::embedded

namespace pellora::webview {

std::string bridge_page_script(std::string_view engine_connect) {
    // The page script is a function of the engine's connect function and the limits.
    std::string script(embedded::webview_bridge_page_js);
    script.append("(")
        .append(engine_connect)
        .append(", ")
        .append(bridge_limits_json())
        .append(");\n");
    return script;
}

void WebviewCore::page_message(const std::string& label, std::string origin,
                               std::string_view message_json, PageAnswer answer) {
    // A caller the grants refuse, or a message too large, costs no parsing: only
    // the call number is read, to answer it. A page that stays inside the
    // bridge's own form always gets its answer.
    const auto refuse_unread = [&](std::string_view error) {
        // An engine that can refuses these before they cross (WebKitGTK's script
        // world does): one here means it did not.
        if (refused_unread_.insert(label).second)
            std::fprintf(stderr,
                         "window \"%s\": a page call reached the shell and was refused "
                         "unread: %.*s (said once per window)\n",
                         label.c_str(), static_cast<int>(error.size()), error.data());
        if (const auto id = call_id_at_head(message_json))
            answer(reply_message(*id, fail(std::string(error))));
    };
    if (auto allowed = may_call(config_.grants, label, origin); !allowed)
        return refuse_unread(allowed.error());
    if (message_json.size() > max_page_message_bytes) return refuse_unread(too_large_message);
    auto message = decode_page_message(message_json);
    if (!message) return;  // nothing to answer: no call id
    if (message->kind == PageMessage::Kind::document_started) {
        // The page that listened is gone; its successor registers afresh.
        listeners_.clear(label);
        outboxes_.erase(label);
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
    answer_call(*this, hooks_, listeners_, info_, label,
                {std::move(origin), std::move(message->command), std::move(message->args)}, reply);
}

void WebviewCore::answer_waiting(std::uint64_t key, const desktop::CommandOutcome& outcome) {
    if (auto waiting = waiting_.extract(key))
        waiting.mapped().answer(reply_message(waiting.mapped().call_id, outcome));
}

Result<> WebviewCore::emit_all(std::string_view event, const std::string& payload_json) {
    return emit(std::nullopt, event, payload_json, PageOutbox::Kind::every);
}

Result<> WebviewCore::emit_to(std::string_view label, std::string_view event,
                              const std::string& payload_json) {
    return emit(std::string(label), event, payload_json, PageOutbox::Kind::every);
}

Result<> WebviewCore::emit_state_to(std::string_view label, std::string_view event,
                                    const std::string& payload_json) {
    return emit(std::string(label), event, payload_json, PageOutbox::Kind::state);
}

// The one way events leave for the pages.
Result<> WebviewCore::emit(std::optional<std::string> label, std::string_view event,
                           const std::string& payload_json, PageOutbox::Kind kind) {
    if (!valid_event_name(event)) return fail("invalid event name \"" + std::string(event) + "\"");
    auto message = event_message(event, payload_json);
    if (!message) return fail("the payload of " + std::string(event) + " is not JSON");
    auto task = [this, label = std::move(label), event = std::string(event),
                 message = std::move(*message), kind] { deliver(label, event, message, kind); };
    if (on_loop_thread()) {
        task();
    } else if (!loop_->post(std::move(task))) {
        return fail("the shell has ended");
    }
    return {};
}

void WebviewCore::deliver(const std::optional<std::string>& label, const std::string& event,
                          const std::string& message, PageOutbox::Kind kind) {
    windows_.for_each([&](const std::string& name, EngineWindow& window) {
        if ((!label || *label == name) && listeners_.listens(name, event)) {
            auto pushed = outboxes_[name].push(message, kind);
            if (pushed.began_dropping) {
                std::fprintf(stderr,
                             "window \"%s\": the page is %zu events behind; newer events are "
                             "dropped until it catches up, all but the latest state\n",
                             name.c_str(), PageOutbox::max_waiting);
            }
            if (pushed.now && !send_to_page(name, window, *pushed.now)) page_took(name);
        }
    });
}

bool WebviewCore::send_to_page(const std::string& label, EngineWindow& window,
                               const std::string& message) {
    auto took = [this, label, open = std::weak_ptr<bool>(bridge_open_)] {
        if (open.lock()) page_took(label);
    };
    return window.post_to_page(message, std::move(took)).has_value();
}

void WebviewCore::page_took(const std::string& label) {
    // A message the page could not take is done with as well: on to the next.
    for (;;) {
        const auto outbox = outboxes_.find(label);
        if (outbox == outboxes_.end()) return;
        auto next = outbox->second.taken();
        if (!next) return;
        auto* window = windows_.find(label);
        if (!window) {
            outboxes_.erase(outbox);
            return;
        }
        if (send_to_page(label, *window, *next)) return;
    }
}

}  // namespace pellora::webview
