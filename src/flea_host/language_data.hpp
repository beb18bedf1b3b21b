#pragma once
// The OCR language data as the flea host asks for it: made once by the
// assembly with what it works with, each run on a thread of its own.
#include <functional>
#include <memory>

#include "base/http_client.hpp"
#include "flea_host/tessdata_provision.hpp"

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
    // the pages (and standard error) why not. Runs in one process never overlap.
    void start(std::shared_ptr<FleaHost> host) const;

  private:
    std::unique_ptr<HttpClient> http_;
    ProvisionEnv env_;
    LanguageDataSource source_;
    Start start_;
};

}  // namespace pellora::flea_host
