// What a language-data run costs when a good copy is already on disk (every
// start with the tooltip on): one whole read and one SHA-256 of the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/config.hpp"
#include "ext/sha256.hpp"
#include "flea_host/language_data_provision.hpp"
#include "platform/files.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellora;

class NoNetwork : public HttpClient {
  public:
    HttpOutcome stream(const std::string&, const HttpLimits&, const HeadCheck&,
                       const BodySink&) override {
        std::abort();  // a good copy must never cost a request
    }
};

void BM_GoodCopyCheck(benchmark::State& state) {
    const fs::path published = "/usr/share/tesseract-ocr/5/tessdata/eng.traineddata";
    if (!fs::exists(published)) {
        state.SkipWithError("tesseract-ocr-eng is not installed");
        return;
    }
    const test::ScratchDir scratch("bench");
    const fs::path config = scratch.path();
    fs::create_directories(config / "tessdata");
    fs::copy_file(published, config / "tessdata" / "eng.traineddata",
                  fs::copy_options::overwrite_existing);
    NoNetwork http;
    const flea_host::ProvisionEnv env{
        http,
        [](const char*) { return std::optional<std::string>(); },
        [&] { return std::optional<fs::path>(config); },
        [](std::span<const std::uint8_t> bytes) { return ext::sha256_hex(bytes); },
        platform::write_file_durably,
        platform::read_regular_file};
    const auto data = app::build_app_config().language_data;
    const flea_host::LanguageDataSource source{"http://127.0.0.1:1/", data.size, data.sha256};
    for (auto _ : state) {
        auto result = flea_host::provision_language_data(env, source);
        if (!result.dir) state.SkipWithError("the copy was not accepted");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size));
}
BENCHMARK(BM_GoodCopyCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
