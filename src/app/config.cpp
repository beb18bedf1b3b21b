#include "app/config.hpp"

#include "app/build_config.hpp"

namespace pellora::app {

std::string page_url(std::string_view origin, std::string_view path) {
    std::string url(origin);
    url += '/';
    url += path;
    return url;
}

std::vector<std::string> granted_origins(std::string_view service_origin,
                                         std::string_view dev_origin, bool release_build) {
    std::vector<std::string> origins{std::string(service_origin)};
    // Any local program can serve the dev origin's port: only dev builds trust it.
    if (!release_build) origins.emplace_back(dev_origin);
    return origins;
}

AppConfig build_app_config() {
    AppConfig config;
    config.product_name = build::product_name;
    config.version = build::version;
    config.identifier = build::identifier;
    config.page_origin = build::page_origin;

    config.main_window.label = desktop::main_window_label;
    config.main_window.title = build::product_name;
    config.main_window.url = page_url(build::page_origin, "");
    config.main_window.width = 1280;
    config.main_window.height = 800;

    // The service's pages and the development service, whatever this build loads.
    config.grants.origins =
        granted_origins(build::service_origin, build::dev_origin, build::release_build);

    config.updater.endpoint = page_url(build::page_origin, "updater/latest.json");
    config.updater.public_key_base64 = build::updater_public_key;
    config.updater.self_update = build::self_update;
    config.updater.https_only = build::release_build;
    config.language_data.url = page_url(build::page_origin, "tessdata/eng.traineddata");
    config.language_data.size = build::language_data_size;
    config.language_data.sha256 = build::language_data_sha256;
    return config;
}

}  // namespace pellora::app
