#pragma once
// One page command: the call as the engine reports it, and its outcome.
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace pellora::desktop {

// `window` and `origin` come from the engine, never from the page.
struct CommandCall {
    std::string name;
    nlohmann::json args = nlohmann::json::object();
    std::string window;
    std::string origin;  // e.g. "http://localhost:3000"; "null" for opaque origins
};

// The value's keys keep their order on the way to the page; a success without
// a value is JSON null.
using CommandOutcome = Result<nlohmann::ordered_json>;

}  // namespace pellora::desktop
