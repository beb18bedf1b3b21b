#include "flea_host/tessdata_provision.hpp"

#include <memory>
#include <mutex>
#include <system_error>

#include "base/utf8.hpp"
#include "flea_host/flea_events.hpp"
#include "flea_host/flea_host.hpp"
#include "wire/protocol.hpp"

namespace pellora::flea_host {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

ProvisionResult failure(std::string message) {
    return {fail(std::move(message)), false};
}

ProvisionResult download(const ProvisionEnv& env, const LanguageDataSource& source,
                         const std::filesystem::path& dir, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return failure("cannot create " + dir.string() + ": " + ec.message());

    const auto wanted = [](const HttpHead& head) {
        if (head.status < 200 || head.status > 299) return false;
        return !(head.content_length && *head.content_length > tessdata_max_announced);
    };
    const HttpLimits limits{source.expected_size, http_connect_timeout, tessdata_download_timeout};
    HttpOutcome response = env.http.get(source.url, limits, wanted);
    if (!response.head) {
        return failure("GET " + source.url + ": " + response.error.value_or("no response"));
    }
    const HttpHead& head = *response.head;
    if (head.status < 200 || head.status > 299) {
        return failure("GET " + source.url + " -> HTTP " + status_text(head));
    }
    if (head.content_length && *head.content_length > tessdata_max_announced) {
        return failure("refusing a " + std::to_string(*head.content_length) +
                       "-byte language file");
    }
    if (response.error) return failure("reading " + source.url + ": " + *response.error);
    if (response.declined) return failure("reading " + source.url + ": transfer stopped");

    const std::string& body = response.body;
    if (body.size() != source.expected_size) {
        return failure("expected " + std::to_string(source.expected_size) + " bytes, got " +
                       std::to_string(body.size()));
    }
    const std::string digest = env.sha256_hex(bytes_of(body));
    if (digest != source.expected_sha256) return failure("checksum mismatch: got " + digest);

    if (const auto failed = env.write_file(file, body, {std::string(tessdata_part_name)})) {
        if (failed->stage == DurableWriteFailure::Stage::rename) {
            return failure("renaming into " + file.string() + ": " + failed->error);
        }
        return failure("writing " + failed->temporary.string() + ": " + failed->error);
    }
    return {dir, false};
}

// One process-wide lock: two runs never share the temporary file.
std::mutex& run_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

ProvisionResult provision_language_data(const ProvisionEnv& env, const LanguageDataSource& source) {
    if (auto prefix = env.getenv("TESSDATA_PREFIX"); prefix && !prefix->empty()) {
        const std::filesystem::path dir(*prefix);
        std::error_code ec;
        if (std::filesystem::exists(dir / tessdata_file_name, ec)) return {dir, false};
    }

    const auto config = env.config_dir();
    if (!config) return {fail("no configuration directory"), true};
    const auto dir = *config / "tessdata";
    const auto file = dir / tessdata_file_name;

    std::lock_guard lock(run_mutex());
    // Anything but a plain file with the right bytes is replaced, a link included.
    if (const auto bytes = env.read_file(file, source.expected_size)) {
        if (env.sha256_hex(bytes_of(*bytes)) == source.expected_sha256) return {dir, false};
    }
    return download(env, source, dir, file);
}

void report_language_data(FleaHost& host, const ProvisionResult& result, std::ostream& err) {
    if (result.dir) {
        host.state().send_to_helper(wire::HostTessdata{path_text_lossy(*result.dir)});
        return;
    }
    if (!result.no_config_dir) {
        err << "flea: could not fetch language data: " << result.dir.error() << '\n';
        err.flush();
    }
    emit_flea_error(host.events(), FleaErrorKind::ocr_unavailable, message_download_failed);
}

namespace {

// A path's native form: bytes on Linux, UTF-16 on Windows.
[[maybe_unused]] std::string native_text_lossy(const std::string& bytes) {
    return to_valid_utf8(bytes);
}
[[maybe_unused]] std::string native_text_lossy(const std::wstring& units) {
    return utf16_to_valid_utf8(std::u16string(units.begin(), units.end()));
}

}  // namespace

std::string path_text_lossy(const std::filesystem::path& path) {
    return native_text_lossy(path.native());
}

}  // namespace pellora::flea_host
