#pragma once
// A flea host over a fake shell, made the way the assembly makes one.
#include <functional>
#include <memory>
#include <string>

#include "flea_host/flea_host.hpp"

namespace pellora::test {

inline constexpr std::string_view overlay_origin = "http://127.0.0.1:4321";

struct FleaHostSetup {
    flea::FleaSettings settings;
    std::unique_ptr<flea::HelperLink> helper;
    flea::SettingsFiles files;
    std::function<void(std::shared_ptr<flea::FleaHost>)> start_language_data;
};

inline std::shared_ptr<flea::FleaHost> make_flea_host(desktop::Shell& shell,
                                                      FleaHostSetup setup = {}) {
    flea::FleaHostParts parts{shell, shell, std::move(setup.files), std::string(overlay_origin),
                              std::move(setup.start_language_data)};
    return std::make_shared<flea::FleaHost>(std::move(parts), setup.settings,
                                            std::move(setup.helper));
}

}  // namespace pellora::test
