#include "platform/linux/webkit_script_reply.hpp"

namespace pellora::platform::linux {

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(share(context)) {}

void ScriptReply::answer(const std::string& text) {
    if (!reply_) return;
    auto value = adopt(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_.get(), value.get());
    reply_.reset();
}

}  // namespace pellora::platform::linux
