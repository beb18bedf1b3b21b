#include "flea/tessdata.hpp"

#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/build_config.hpp"
#include "ext/http_curl.hpp"
#include "ext/sha256.hpp"
#include "flea/tessdata_provision.hpp"
#include "platform/config_dir.hpp"

namespace pellora::flea {

void start_language_data_run(app::Shell& shell) {
    // A plain worker per run keeps the event loop free; runs queue up behind the
    // provisioning lock, so the second of two finds the first one's file.
    std::thread([&shell] {
        const auto http = ext::make_curl_client();
        const ProvisionEnv env{
            *http,
            [](const char* name) -> std::optional<std::string> {
                const char* value = std::getenv(name);
                if (!value) return std::nullopt;
                return std::string(value);
            },
            [] { return platform::config_dir(); },
            [](std::span<const std::uint8_t> bytes) { return ext::sha256_hex(bytes); },
        };
        const LanguageDataSource source{
            std::string(build::page_origin) + "/tessdata/eng.traineddata", build::tessdata_size,
            std::string(build::tessdata_sha256)};
        report_language_data(shell, provision_language_data(env, source), std::cerr);
    }).detach();
}

}  // namespace pellora::flea
