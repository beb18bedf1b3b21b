#pragma once
// The language data's environment on this platform: its HTTP client, files,
// digest and configuration folder, made once for the flea host.
#include <memory>

#include "app/config.hpp"
#include "flea_host/language_data.hpp"

namespace pellora::app {

std::shared_ptr<const flea_host::LanguageData> make_language_data(const AppConfig& config);

}  // namespace pellora::app
