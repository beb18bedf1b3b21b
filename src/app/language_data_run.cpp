#include "app/language_data_run.hpp"

#include <cstdlib>
#include <iostream>
#include <thread>

#include "ext/sha256.hpp"
#include "flea_host/tessdata_provision.hpp"
#include "platform/config_dir.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"

namespace pellora::app {

void start_language_data_run(std::shared_ptr<flea::FleaHost> host, const AppConfig& config) {
    // A plain worker per run keeps the event loop free; runs queue up behind the
    // provisioning lock, so the second of two finds the first one's file.
    std::thread([host = std::move(host), identifier = config.identifier,
                 data = config.language_data] {
        const auto http = platform::make_http_client();
        const flea::ProvisionEnv env{
            *http,
            [](const char* name) -> std::optional<std::string> {
                const char* value = std::getenv(name);
                if (!value) return std::nullopt;
                return std::string(value);
            },
            [&identifier] { return platform::config_dir(identifier); },
            [](std::span<const std::uint8_t> bytes) { return ext::sha256_hex(bytes); },
            platform::write_file_durably,
            platform::read_regular_file,
        };
        const flea::LanguageDataSource source{data.url, data.size, data.sha256};
        flea::report_language_data(*host, flea::provision_language_data(env, source), std::cerr);
    }).detach();
}

}  // namespace pellora::app
