#include "flea_host/language_data.hpp"

#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

#include "flea_host/flea_host.hpp"

namespace pellora::flea_host {

struct LanguageData::Runs {
    std::mutex mutex;
    bool running = false;
    // The host of a start that came while a run was under way; held only until
    // the run takes it, as the host keeps this object.
    std::shared_ptr<FleaHost> asked_again;

    void end() {
        std::shared_ptr<FleaHost> dropped;
        std::lock_guard lock(mutex);
        running = false;
        dropped.swap(asked_again);
    }
};

namespace {

// Rides with a run's body: a body dropped unrun (its runner gone) ends the run
// all the same, so later starts are not refused for good.
struct RunTicket {
    std::shared_ptr<LanguageData::Runs> runs;
    bool taken = false;
    ~RunTicket() {
        if (!taken) runs->end();
    }
};

}  // namespace

LanguageData::LanguageData(std::unique_ptr<HttpClient> http, ProvisionEnv env,
                           LanguageDataSource source, Start start)
    : http_(std::move(http)),
      env_(std::move(env)),
      source_(std::move(source)),
      start_(std::move(start)),
      runs_(std::make_shared<Runs>()) {}

void LanguageData::run_while_asked(std::shared_ptr<FleaHost> host) const {
    while (host) {
        report_language_data(*host, provision_language_data(env_, source_), std::cerr);
        std::lock_guard lock(runs_->mutex);
        host = std::move(runs_->asked_again);
        runs_->running = host != nullptr;
    }
}

void LanguageData::start(std::shared_ptr<FleaHost> host) const {
    if (!host) return;
    {
        std::lock_guard lock(runs_->mutex);
        if (runs_->running) {
            runs_->asked_again = std::move(host);
            return;
        }
        runs_->running = true;
    }
    // The host keeps this object, and the run keeps the host.
    auto body = [this, host = std::move(host), ticket = std::make_shared<RunTicket>(runs_)] {
        ticket->taken = true;
        run_while_asked(host);
    };
    try {
        if (start_) return start_(std::move(body));
        std::thread(std::move(body)).detach();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "flea: cannot start a language-data run: %s\n", e.what());
    }
}

}  // namespace pellora::flea_host
