#pragma once
// What a real client does with a canned answer: the head check first, the body
// cut at the cap, then handed to the sink as one piece.
#include "base/http_client.hpp"

namespace pellora::test {

// `piece`: the size of the pieces the body arrives in; 0, all at once.
inline HttpOutcome stream_canned(HttpOutcome out, const HttpLimits& limits, const HeadCheck& accept,
                                 const BodySink& sink, std::size_t piece = 0) {
    if (out.head && accept && !accept(*out.head)) {
        out.declined = true;
        out.body.clear();
        out.error.reset();
        return out;
    }
    if (out.body.size() > limits.max_body) {
        out.body.resize(limits.max_body);
        out.error = body_limit_error(limits.max_body);
    }
    const std::string_view body = out.body;
    for (std::size_t at = 0; out.head && at < body.size(); at += piece ? piece : body.size()) {
        if (auto taken = sink(body.substr(at, piece ? piece : body.size())); !taken) {
            if (!out.error) out.error = taken.error();
            break;
        }
    }
    out.body.clear();
    return out;
}

}  // namespace pellora::test
