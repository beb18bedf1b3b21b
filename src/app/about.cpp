#include "app/about.hpp"

#include "app/updater/update_manifest.hpp"

namespace pellora::app {

std::string version_text(const AppConfig& config) {
    std::string text = config.product_name + " " + config.version + "\n";
    text += "service: " + config.page_origin + "\n";
    text += "platform: " + std::string(updater::update_platform_key) + "\n";
    text += config.updater.self_update ? "updates: by the app itself\n"
                                       : "updates: by the package manager\n";
    return text;
}

std::string help_text(const AppConfig& config) {
    std::string text =
        "Usage: pellora [--flea-debug]\n"
        "       pellora --version | --help\n"
        "\n";
    text += "Shows the " + config.product_name + " web application from " + config.page_origin +
            " in a desktop window,\n"
            "with the flea tooltip: the information of the game item under the mouse,\n"
            "read from the game's own tooltip.\n"
            "\n"
            "  --flea-debug     save what every scan grabbed and read next to the\n"
            "                   executable (flea-<id>-raw.bmp, flea-<id>-ocr.bmp)\n"
            "  --version        print the version, the service origin and the platform\n"
            "  --help           print this help\n"
            "  --hotkey-helper  run as the helper that the app starts by itself\n"
            "\n"
            "Other arguments are ignored.\n";
    return text;
}

}  // namespace pellora::app
