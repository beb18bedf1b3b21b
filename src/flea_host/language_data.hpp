#pragma once
// The OCR language data as the flea host asks for it: made once by the
// assembly with what it works with, one run at a time on a thread of its own.
#include <functional>
#include <memory>

#include "base/http_client.hpp"
#include "flea_host/language_data_provision.hpp"

namespace pellora::flea_host {

class FleaHost;

class LanguageData {
  public:
    // Runs `body` without waiting for it.
    using Start = std::function<void(std::function<void()> body)>;

    // `env.http` is `http`, which this keeps. Empty `start`: a detached thread.
    LanguageData(std::unique_ptr<HttpClient> http, ProvisionEnv env, LanguageDataSource source,
                 Start start = {});

    // One run: finds or fetches the data, then tells the helper where it is, or
    // the pages (and standard error) why not. A start while a run is under way
    // starts nothing: that run goes once more when it ends (however many such
    // starts came), so the helper hears of the disk as it is after the last one.
    void start(std::shared_ptr<FleaHost> host) const;

    struct Runs;  // whether a run is under way, and whether it goes once more

  private:
    // Runs until no start is left waiting; `host` is the first run's.
    void run_while_asked(std::shared_ptr<FleaHost> host) const;

    std::unique_ptr<HttpClient> http_;
    ProvisionEnv env_;
    LanguageDataSource source_;
    Start start_;
    std::shared_ptr<Runs> runs_;
};

}  // namespace pellora::flea_host
