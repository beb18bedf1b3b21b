#pragma once
// How this build's updater is set up: where it asks, which key it trusts, and
// whether it updates itself at all.
#include <string>

namespace pellora::app::updater {

struct UpdaterSettings {
    std::string endpoint;           // the manifest URL, requested unchanged
    std::string public_key_base64;  // a minisign public-key file, Base64
    // False in a build whose package manager updates it: nothing is offered or installed.
    bool self_update = true;
    // Release builds fetch the manifest and the package over HTTPS only.
    bool https_only = false;
};

}  // namespace pellora::app::updater
