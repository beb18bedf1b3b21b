#include "app/update_flow.hpp"

#include <future>

namespace pellora::app {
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

void run_update_flow(const UpdateFlowDeps& deps, std::ostream& err) {
    auto obtained = deps.obtain();
    if (auto* error = std::get_if<std::string>(&obtained)) {
        line(err, "unavailable", *error);
        return;
    }
    auto& updater = std::get<std::unique_ptr<Updater>>(obtained);

    const CheckOutcome checked = updater->check();
    if (checked.error) {
        line(err, "check failed", *checked.error);
        return;
    }
    if (!checked.update) return;

    if (!ask_on_own_thread(deps, checked.update->version)) return;

    if (auto error = updater->download_and_install(*checked.update)) {
        line(err, "install failed", *error);
        return;
    }
    updater->restart();
}

}  // namespace pellora::app
