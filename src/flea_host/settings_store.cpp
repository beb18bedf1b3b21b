#include "flea_host/settings_store.hpp"

#include <system_error>

#include "base/utf8.hpp"

namespace pellora::flea_host {

std::optional<std::filesystem::path> flea_settings_path(const SettingsFiles& files) {
    auto dir = files.config_dir ? files.config_dir() : std::nullopt;
    if (!dir) return std::nullopt;
    return *dir / settings_file_name;
}

wire::FleaSettings load_flea_settings(const SettingsFiles& files) {
    const auto path = flea_settings_path(files);
    if (!path) return {};
    const auto text = files.read_file(*path, settings_max_bytes);
    if (!text || !is_valid_utf8(*text)) return {};
    return wire::settings_from_text(*text).value_or(wire::FleaSettings{});
}

Result<> save_flea_settings(const SettingsFiles& files, const wire::FleaSettings& settings) {
    const auto path = flea_settings_path(files);
    if (!path) return fail("no config directory");
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) return fail(ec.message());
    return files.replace_file(*path, wire::settings_to_pretty_json(settings));
}

}  // namespace pellora::flea_host
