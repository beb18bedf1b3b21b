#pragma once
// Finding, or downloading and verifying, the OCR language data, and telling the
// helper where it is. Everything outside the process comes in through `ProvisionEnv`.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "base/bounded_read.hpp"
#include "base/durable_write.hpp"
#include "base/http_client.hpp"
#include "base/path_text.hpp"
#include "base/result.hpp"
#include "wire/protocol.hpp"

namespace pellora::flea_host {

class FleaHost;

// The download's temporary file is named so, with a unique ending.
inline constexpr std::string_view language_data_part_name = "eng.traineddata.part";
// Some tens of megabytes over a slow line.
inline constexpr std::chrono::milliseconds language_data_download_timeout = std::chrono::minutes(5);

struct LanguageDataSource {
    std::string url;                  // the full download address
    std::uint64_t expected_size = 0;  // nothing past it is read, from the disk or the server
    std::string expected_sha256;      // 64 lowercase hex characters
};

struct ProvisionEnv {
    HttpClient& http;
    std::function<std::optional<std::string>(const char* name)> getenv;
    std::function<std::optional<std::filesystem::path>()> config_dir;
    std::function<std::string(std::span<const std::uint8_t>)> sha256_hex;
    DurableWriter write_file;
    BoundedReader read_file;
};

struct ProvisionResult {
    Result<std::filesystem::path> dir;
    // The failure is only that no configuration directory is known: there is
    // nothing to report on standard error.
    bool no_config_dir = false;
    // With a directory: the file there as it was checked. The helper loads only these bytes.
    wire::LanguageDataId checked;
    // Why a TESSDATA_PREFIX file was passed over for the managed copy.
    std::optional<std::string> override_refused = std::nullopt;
};

// One run. A TESSDATA_PREFIX that holds eng.traineddata is used as the user gives
// it, but its file is read by the same rules (a plain file, no link, bounded)
// and hashed, so that the helper loads exactly what was read here. Runs in one
// process never overlap: a run that starts while another
// is in flight waits for it, then looks at the disk afresh (and so normally
// finds the copy the first run just verified, without a request).
ProvisionResult provision_language_data(const ProvisionEnv& env, const LanguageDataSource& source);

// Success: HostMsg::Tessdata to the helper, when one is running. Failure: the
// diagnostic line on `err` (unless the config dir was unknown) and flea:error.
void report_language_data(FleaHost& host, const ProvisionResult& result, std::ostream& err);

}  // namespace pellora::flea_host
