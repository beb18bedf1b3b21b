#pragma once
// A flea host over a fake shell, made the way the assembly makes one.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flea_host/flea_host.hpp"
#include "support/recording_pipe.hpp"

namespace pellora::test {

inline constexpr std::string_view overlay_origin = "http://127.0.0.1:4321";

struct FleaHostSetup {
    wire::FleaSettings settings;
    std::unique_ptr<flea_host::HelperLink> helper;
    flea_host::SettingsFiles files;
    std::shared_ptr<const flea_host::LanguageData> language_data;
};

// Language data whose runs are counted, never carried out: each is dropped,
// which ends it.
inline std::shared_ptr<const flea_host::LanguageData> counted_language_data(
    std::atomic<int>& runs) {
    struct NoNetwork final : HttpClient {
        HttpOutcome stream(const std::string&, const HttpLimits&, const HeadCheck&,
                           const BodySink&) override {
            return {std::nullopt, false, "no network in this test", {}};
        }
    };
    auto http = std::make_unique<NoNetwork>();
    flea_host::ProvisionEnv env{*http, {}, {}, {}, {}, {}};
    return std::make_shared<const flea_host::LanguageData>(
        std::move(http), std::move(env), flea_host::LanguageDataSource{},
        [&runs](std::function<void()>) { ++runs; });
}

inline std::shared_ptr<flea_host::FleaHost> make_flea_host(desktop::Shell& shell,
                                                           FleaHostSetup setup = {}) {
    flea_host::FleaHostParts parts{shell, shell, std::move(setup.files),
                                   std::string(overlay_origin), std::move(setup.language_data)};
    return std::make_shared<flea_host::FleaHost>(std::move(parts), setup.settings,
                                                 std::move(setup.helper));
}

}  // namespace pellora::test
