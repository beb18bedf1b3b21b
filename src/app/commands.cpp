#include "app/commands.hpp"

#include <algorithm>

#include "base/json_strict.hpp"

namespace pellora::app {
namespace {

using nlohmann::json;

std::string refused(const desktop::CommandCall& call) {
    return "command " + call.name + " is not allowed for window \"" + call.window +
           "\" at origin " + call.origin;
}

bool granted(Grant grant, const desktop::CommandCall& call) {
    switch (grant) {
        case Grant::core:
            return true;
        case Grant::updater:
            return desktop::Grants::updater_window(call.window);
    }
    return false;
}

}  // namespace

void CommandTable::dispatch(desktop::Shell& shell, const desktop::CommandCall& call,
                            const desktop::Reply& reply) const {
    const auto row = std::ranges::find(rows_, call.name, &PageCommand::name);
    if (row == rows_.end()) return reply(fail("command " + call.name + " not found"));
    if (!granted(row->grant, call)) return reply(fail(refused(call)));
    row->run(shell, call, reply);
}

Result<std::string> CallArgs::string(const char* key) const {
    const auto v = present(key);
    if (!v) return fail(v.error());
    if (!(*v)->is_string()) return invalid(key, "expected a string");
    return (*v)->get<std::string>();
}

Result<bool> CallArgs::boolean(const char* key) const {
    const auto v = present(key);
    if (!v) return fail(v.error());
    if (!(*v)->is_boolean()) return invalid(key, "expected a boolean");
    return (*v)->get<bool>();
}

Result<std::uint32_t> CallArgs::u32(const char* key) const {
    const auto v = present(key);
    if (!v) return fail(v.error());
    std::uint32_t out = 0;
    const json holder = json::object({{"v", **v}});
    if (!(*v)->is_number() || !pellora::json::read_u32(holder, "v", out))
        return invalid(key, "expected an unsigned 32-bit integer");
    return out;
}

Result<wire::FleaSettings> CallArgs::settings(const char* key) const {
    const auto v = present(key);
    if (!v) return fail(v.error());
    auto s = wire::settings_from_object(**v);
    if (!s) return invalid(key, "expected a flea settings record");
    return std::move(*s);
}

Result<const json*> CallArgs::present(const char* key) const {
    if (!call_.args.is_object()) return invalid(key, "missing");
    const auto it = call_.args.find(key);
    if (it == call_.args.end()) return invalid(key, "missing");
    if (it->is_null()) return invalid(key, "null");
    return &*it;
}

Failure CallArgs::invalid(const char* key, const char* why) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + call_.name + "`: " + why);
}

}  // namespace pellora::app
