#include "app/commands.hpp"

#include <array>

#include "base/json_strict.hpp"

namespace pellora::app {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 4> updater_commands{"check", "download", "install",
                                                           "download_and_install"};

std::string refused(const desktop::CommandCall& call) {
    return "command " + call.name + " is not allowed for window \"" + call.window +
           "\" at origin " + call.origin;
}

std::string not_found(const desktop::CommandCall& call) {
    return "command " + call.name + " not found";
}

// Decodes one argument; a failure names the command and the key.
class ArgReader {
  public:
    explicit ArgReader(const desktop::CommandCall& call) : call_(call) {}

    Result<std::string> string(const char* key) const {
        const auto v = present(key);
        if (!v) return fail(v.error());
        if (!(*v)->is_string()) return invalid(key, "expected a string");
        return (*v)->get<std::string>();
    }
    Result<bool> boolean(const char* key) const {
        const auto v = present(key);
        if (!v) return fail(v.error());
        if (!(*v)->is_boolean()) return invalid(key, "expected a boolean");
        return (*v)->get<bool>();
    }
    Result<std::uint32_t> u32(const char* key) const {
        const auto v = present(key);
        if (!v) return fail(v.error());
        std::uint32_t out = 0;
        const json holder = json::object({{"v", **v}});
        if (!(*v)->is_number() || !pellora::json::read_u32(holder, "v", out)) {
            return invalid(key, "expected an unsigned 32-bit integer");
        }
        return out;
    }
    Result<flea::FleaSettings> settings(const char* key) const {
        const auto v = present(key);
        if (!v) return fail(v.error());
        auto s = flea::settings_from_object(**v);
        if (!s) return invalid(key, "expected a flea settings record");
        return std::move(*s);
    }

  private:
    Result<const json*> present(const char* key) const {
        if (!call_.args.is_object()) return invalid(key, "missing");
        const auto it = call_.args.find(key);
        if (it == call_.args.end()) return invalid(key, "missing");
        if (it->is_null()) return invalid(key, "null");
        return &*it;
    }
    Failure invalid(const char* key, const char* why) const {
        return fail("invalid args `" + std::string(key) + "` for command `" + call_.name +
                    "`: " + why);
    }

    const desktop::CommandCall& call_;
};

}  // namespace

void CommandDispatcher::dispatch(const desktop::CommandCall& call,
                                 const desktop::Reply& reply) const {
    std::string_view name = call.name;
    if (name.starts_with(updater_command_prefix)) {
        name.remove_prefix(updater_command_prefix.size());
        if (!grants_.updater_allowed(call.window, call.origin)) return reply(fail(refused(call)));
        if (std::ranges::find(updater_commands, name) == updater_commands.end() ||
            !commands_.updater) {
            return reply(fail(not_found(call)));
        }
        return commands_.updater(name, call.args, reply);
    }
    if (!grants_.core_allowed(call.window, call.origin)) return reply(fail(refused(call)));
    reply(run_page_command(call));
}

desktop::CommandOutcome CommandDispatcher::run_page_command(
    const desktop::CommandCall& call) const {
    const ArgReader args(call);
    const auto& c = commands_;

    if (call.name == "open_external") {
        const auto url = args.string("url");
        return url ? c.open_external(*url) : fail(url.error());
    }
    if (call.name == "flea_get_settings") return c.flea_get_settings();
    if (call.name == "flea_set_settings") {
        const auto settings = args.settings("settings");
        return settings ? c.flea_set_settings(*settings) : fail(settings.error());
    }
    if (call.name == "flea_scan_now") return c.flea_scan_now();
    if (call.name == "flea_overlay_hide") return c.flea_overlay_hide();
    if (call.name == "flea_overlay_resize") {
        const auto width = args.u32("width");
        if (!width) return fail(width.error());
        const auto height = args.u32("height");
        return height ? c.flea_overlay_resize(call.window, *width, *height) : fail(height.error());
    }
    if (call.name == "flea_overlay_set_interactive") {
        const auto interactive = args.boolean("interactive");
        return interactive ? c.flea_overlay_set_interactive(*interactive)
                           : fail(interactive.error());
    }
    return fail(not_found(call));
}

}  // namespace pellora::app
