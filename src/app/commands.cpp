#include "app/commands.hpp"

#include <array>
#include <optional>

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

// Decodes one argument; an error names the command and the key.
class ArgReader {
  public:
    explicit ArgReader(const desktop::CommandCall& call) : call_(call) {}

    std::optional<std::string> string(const char* key) {
        const json* v = present(key);
        if (!v) return std::nullopt;
        if (!v->is_string()) return fail(key, "expected a string");
        return v->get<std::string>();
    }
    std::optional<bool> boolean(const char* key) {
        const json* v = present(key);
        if (!v) return std::nullopt;
        if (!v->is_boolean()) return fail(key, "expected a boolean");
        return v->get<bool>();
    }
    std::optional<std::uint32_t> u32(const char* key) {
        const json* v = present(key);
        if (!v) return std::nullopt;
        std::uint32_t out = 0;
        const json holder = json::object({{"v", *v}});
        if (!v->is_number() || !pellora::json::read_u32(holder, "v", out)) {
            return fail(key, "expected an unsigned 32-bit integer");
        }
        return out;
    }
    std::optional<flea::FleaSettings> settings(const char* key) {
        const json* v = present(key);
        if (!v) return std::nullopt;
        auto s = flea::settings_from_object(*v);
        if (!s) return fail(key, "expected a flea settings record");
        return s;
    }
    const std::string& error() const { return error_; }

  private:
    const json* present(const char* key) {
        if (!call_.args.is_object()) return fail(key, "missing"), nullptr;
        const auto it = call_.args.find(key);
        if (it == call_.args.end()) return fail(key, "missing"), nullptr;
        if (it->is_null()) return fail(key, "null"), nullptr;
        return &*it;
    }
    std::nullopt_t fail(const char* key, const char* why) {
        if (error_.empty()) {
            error_ =
                "invalid args `" + std::string(key) + "` for command `" + call_.name + "`: " + why;
        }
        return std::nullopt;
    }

    const desktop::CommandCall& call_;
    std::string error_;
};

}  // namespace

desktop::CommandOutcome CommandDispatcher::dispatch(const desktop::CommandCall& call) const {
    std::string_view name = call.name;
    if (name.starts_with(updater_command_prefix)) {
        name.remove_prefix(updater_command_prefix.size());
        if (!grants_.updater_allowed(call.window, call.origin)) {
            return desktop::CommandOutcome::fail(refused(call));
        }
        if (std::ranges::find(updater_commands, name) == updater_commands.end() ||
            !commands_.updater) {
            return desktop::CommandOutcome::fail(not_found(call));
        }
        return commands_.updater(name, call.args);
    }
    if (!grants_.core_allowed(call.window, call.origin))
        return desktop::CommandOutcome::fail(refused(call));
    return run_page_command(call);
}

desktop::CommandOutcome CommandDispatcher::run_page_command(
    const desktop::CommandCall& call) const {
    ArgReader args(call);
    const auto& c = commands_;
    const auto decode_failed = [&] { return desktop::CommandOutcome::fail(args.error()); };

    if (call.name == "open_external") {
        auto url = args.string("url");
        return url ? c.open_external(*url) : decode_failed();
    }
    if (call.name == "flea_get_settings") return c.flea_get_settings();
    if (call.name == "flea_set_settings") {
        auto settings = args.settings("settings");
        return settings ? c.flea_set_settings(*settings) : decode_failed();
    }
    if (call.name == "flea_scan_now") return c.flea_scan_now();
    if (call.name == "flea_overlay_hide") return c.flea_overlay_hide();
    if (call.name == "flea_overlay_resize") {
        auto width = args.u32("width");
        auto height = width ? args.u32("height") : std::nullopt;
        return height ? c.flea_overlay_resize(call.window, *width, *height) : decode_failed();
    }
    if (call.name == "flea_overlay_set_interactive") {
        auto interactive = args.boolean("interactive");
        return interactive ? c.flea_overlay_set_interactive(*interactive) : decode_failed();
    }
    return desktop::CommandOutcome::fail(not_found(call));
}

}  // namespace pellora::app
