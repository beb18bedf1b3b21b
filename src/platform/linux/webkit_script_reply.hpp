#pragma once
// A page's call waiting for its answer: WebKit's reply and the script context
// the answer is made in. Loop thread only.
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "platform/linux/gtk_object.hpp"

namespace pellora::platform::linux {

class ScriptReply {
  public:
    // Takes references of its own to both.
    ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context);

    // The first answer goes to the page; later ones are dropped.
    void answer(const std::string& text);

  private:
    struct Unref {
        void operator()(WebKitScriptMessageReply* reply) const {
            webkit_script_message_reply_unref(reply);
        }
    };
    std::unique_ptr<WebKitScriptMessageReply, Unref> reply_;
    GObjectPtr<JSCContext> context_;
};

}  // namespace pellora::platform::linux
