#include "app/updater/update_flow.hpp"

#include <future>

#include "base/utf8.hpp"

namespace pellora::app::updater {
namespace {

void line(std::ostream& err, std::string_view what, std::string_view error) {
    err << "updater: " << what << ": " << error << '\n';
    err.flush();
}

// Any failure to ask counts as No.
bool ask_on_own_thread(const UpdateFlowDeps& deps, const std::string& version) {
    try {
        auto answer = std::async(std::launch::async, deps.ask, std::string(update_prompt_title),
                                 update_prompt_text(version));
        return answer.get();
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string update_prompt_text(std::string_view version) {
    return "Pellora " + std::string(version) +
           " is available.\n\nInstall it now? The app will restart.";
}

std::string not_installable_text(std::string_view version, std::string_view why) {
    return std::string(version) + " cannot be installed here: " + std::string(why);
}

std::string update_failed_text(std::string_view version, std::string_view error) {
    constexpr std::size_t most = 300;
    std::string cause = to_valid_utf8(error.substr(0, most));
    if (error.size() > most) {
        // Whole characters only: a cut one became U+FFFD above.
        while (cause.ends_with("\xEF\xBF\xBD")) cause.resize(cause.size() - 3);
        cause += "\xE2\x80\xA6";  // "..."
    }
    return "Pellora " + std::string(version) + " could not be installed:\n\n" + cause +
           "\n\nThis version keeps running.";
}

void run_update_flow(const UpdateFlowDeps& deps, std::ostream& err) {
    auto obtained = deps.obtain();
    if (!obtained) {
        line(err, "unavailable", obtained.error());
        return;
    }
    auto& updater = *obtained;

    const CheckOutcome checked = updater->check();
    if (!checked) {
        line(err, "check failed", checked.error());
        return;
    }
    const std::optional<AvailableUpdate>& update = *checked;
    if (!update) return;
    if (const auto installable = updater->installable(); !installable) {
        line(err, "not offered", not_installable_text(update->version, installable.error()));
        return;
    }

    if (!ask_on_own_thread(deps, update->version)) return;

    if (const auto installed = updater->download_and_install(*update); !installed) {
        line(err, "install failed", installed.error());
        if (deps.tell) {
            try {
                deps.tell(std::string(update_prompt_title),
                          update_failed_text(update->version, installed.error()));
            } catch (...) {
                // Said on standard error already.
            }
        }
        return;
    }
    updater->restart();
}

}  // namespace pellora::app::updater
