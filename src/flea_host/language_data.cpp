#include "flea_host/language_data.hpp"

#include <cstdio>
#include <iostream>
#include <system_error>
#include <thread>

#include "flea_host/flea_host.hpp"

namespace pellora::flea_host {

LanguageData::LanguageData(std::unique_ptr<HttpClient> http, ProvisionEnv env,
                           LanguageDataSource source, Start start)
    : http_(std::move(http)),
      env_(std::move(env)),
      source_(std::move(source)),
      start_(std::move(start)) {}

void LanguageData::start(std::shared_ptr<FleaHost> host) const {
    // The host keeps this object, and the run keeps the host.
    auto body = [this, host = std::move(host)] {
        report_language_data(*host, provision_language_data(env_, source_), std::cerr);
    };
    if (start_) return start_(std::move(body));
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "flea: cannot start a language-data run: %s\n", e.what());
    }
}

}  // namespace pellora::flea_host
