#include "app/language_data_env.hpp"

#include <cstdlib>

#include "ext/sha256.hpp"
#include "platform/config_dir.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"

namespace pellora::app {

std::shared_ptr<const flea_host::LanguageData> make_language_data(const AppConfig& config) {
    auto http = platform::make_http_client();
    flea_host::ProvisionEnv env{
        *http,
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            if (!value) return std::nullopt;
            return std::string(value);
        },
        [identifier = config.identifier] { return platform::config_dir(identifier); },
        [](std::span<const std::uint8_t> bytes) { return ext::sha256_hex(bytes); },
        platform::write_file_durably,
        platform::read_regular_file,
    };
    const auto& data = config.language_data;
    return std::make_shared<const flea_host::LanguageData>(
        std::move(http), std::move(env),
        flea_host::LanguageDataSource{data.url, data.size, data.sha256});
}

}  // namespace pellora::app
