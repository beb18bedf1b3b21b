#pragma once
// One page command: the call as the engine reports it, and its outcome.
#include <string>

#include <nlohmann/json.hpp>

namespace pellora::desktop {

// `window` and `origin` come from the engine, never from the page.
struct CommandCall {
    std::string name;
    nlohmann::json args = nlohmann::json::object();
    std::string window;
    std::string origin;  // e.g. "http://localhost:3000"; "null" for opaque origins
};

struct CommandOutcome {
    static CommandOutcome ok(nlohmann::ordered_json value = nullptr) {
        return {true, std::move(value), {}};
    }
    static CommandOutcome fail(std::string error) { return {false, nullptr, std::move(error)}; }
    bool success = true;
    nlohmann::ordered_json value;  // on success; keys keep their order on the way to the page
    std::string error;             // on failure
};

}  // namespace pellora::desktop
